#include "webmail/ProductSettings.h"

#include "mailstore/ProductRegistry.h"
#include "platform/registry/Registry.h"

BYTE ProductSettings::ReadByte(const char* name, BYTE defaultValue) const
{
    DWORD type = REG_NONE;
    std::string bytes;
    if (qv::ReadProductValue(name, &type, &bytes) != ERROR_SUCCESS || type != REG_BINARY || bytes.size() != 1)
        return defaultValue;
    return static_cast<BYTE>(bytes[0]);
}

DWORD ProductSettings::ReadDword(const char* name, DWORD defaultValue) const
{
    DWORD value = 0;
    return qv::ReadProductDword(name, &value) ? value : defaultValue;
}

const char* ProductSettings::InstallDirectory()
{
    if (!m_installDirectory) {
        std::string folder;
        m_installDirectory = qv::ReadProductString("Install Directory", &folder) ? folder : std::string();
    }
    return m_installDirectory->empty() ? nullptr : m_installDirectory->c_str();
}
