#include "printing/ruleengine/RuleEngineHost.h"

#include "charstring/CharString.h"
#include "platform/resources/Resources.h"

namespace qv::rules {

namespace {

// The component's string table (the module's "instance handle" for LoadString).
const StringTableEntry kStrings[] = {
    {kStrProcessingMessage, "Processing message %u of %u."},
};

HINSTANCE Module()
{
    static const HINSTANCE module = RegisterStringTable("PrintPlanner", kStrings);
    return module;
}

} // namespace

void RuleEngineHost::Log(int level, const std::string& text) const
{
    if (m_utility)
        m_utility->Log(level, kLogSource, text.c_str());
}

void RuleEngineHost::SetStatus(const std::string& text) const
{
    if (m_utility)
        m_utility->SetStatus(text.c_str());
}

long RuleEngineHost::UserID() const
{
    return m_utility ? m_utility->GetUserID() : 1;
}

std::string RuleEngineHost::ProcessingStatus(unsigned n, unsigned count)
{
    CharString text;
    if (!text.sprintf(LoadStringText(Module(), kStrProcessingMessage).c_str(), n, count))
        return {};
    const char* formatted = text;
    return formatted ? formatted : "";
}

} // namespace qv::rules
