#include "console/mailclients/CMailUserRecord.h"

namespace qv::console {

void CMailUserRecord::Set(Field field, const char* text)
{
    std::string& target = m_fields[field];
    target = text ? text : "";
    if (target.size() > kMailFieldMaxLength)
        target.resize(kMailFieldMaxLength);
}

} // namespace qv::console
