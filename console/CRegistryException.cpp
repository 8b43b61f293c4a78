#include "console/CRegistryException.h"

#include "console/ConsoleHost.h"
#include "console/SystemErrorText.h"
#include "interfaces/IUtility.h"

CRegistryException::CRegistryException(LONG code)
    : m_code(code), m_text(qv::console::ErrorText(code))
{
}

CRegistryException::CRegistryException(LONG code, const std::string& context)
    : CRegistryException(code)
{
    AddContext(context);
}

void CRegistryException::AddContext(const std::string& context)
{
    m_text = context + " : " + m_text;
}

void ReportRegistryError(const CRegistryException& error)
{
    constexpr int kWarning = 3;
    if (IUtility* host = qv::console::Host())
        host->Log(kWarning, qv::console::kRegistryLogSource, error.GetText().c_str());
}
