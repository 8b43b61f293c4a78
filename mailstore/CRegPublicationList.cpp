// Creating and deleting instructions: the numbered subkeys and the RuleCount / RuleList pair
// that orders them.

#include "mailstore/CRegPublication.h"

#include "mailstore/RuleEngineKey_private.h"
#include "platform/registry/Registry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The lowest number below count that the list does not hold, else count itself.
unsigned LowestFreeNumber(const std::vector<BYTE>& list, DWORD count)
{
    std::vector<bool> used(count, false);
    for (DWORD i = 0; i < count; ++i)
        if (list[i] < count)
            used[list[i]] = true;
    auto free = std::find(used.begin(), used.end(), false);
    return static_cast<unsigned>(free - used.begin());
}

// The number of an instruction named "Rule" and decimal digits; false for any other name
// (such a name is in no list).
bool NumberOf(const char* name, unsigned* number)
{
    const std::size_t prefix = std::strlen("Rule");
    if (std::strlen(name) <= prefix || std::strlen(name) > prefix + 4)
        return false;
    for (const char* p = name + prefix; *p; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return false;
    *number = static_cast<unsigned>(std::strtoul(name + prefix, nullptr, 10));
    return true;
}

} // namespace

bool CRegPublication::Create()
{
    try {
        qv::rules::KeyHolder key;
        qv::rules::CreateRuleEngineKey(&key);
        // Only a missing count means no instructions: a count that cannot be read must not
        // make the list be written anew.
        const DWORD count = qv::rules::ReadRuleCount(key.Get(), true);
        if (count >= kMaxRules)
            return false;
        std::vector<BYTE> list = count > 0 ? qv::rules::ReadRuleList(key.Get(), count) : std::vector<BYTE>();
        const unsigned number = LowestFreeNumber(list, count);
        list.push_back(static_cast<BYTE>(number));
        m_name.sprintf(s_pszRuleFormat, number);
        if (!Save()) {
            m_name = "";
            return false;
        }
        // The count first, and put back when the list cannot follow: a count above the list's
        // length would hold a slot that no instruction fills and no Delete frees.
        qv::rules::WriteRuleCount(key.Get(), count + 1);
        try {
            qv::rules::WriteRuleList(key.Get(), list);
        } catch (long) {
            try {
                qv::rules::WriteRuleCount(key.Get(), count);
            } catch (long) {
            }
            throw;
        }
        return true;
    } catch (long) {
        return false;
    }
}

bool CRegPublication::Delete()
{
    if (!HasSubkeyName())
        return false;
    try {
        qv::rules::KeyHolder key;
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, s_pszRuleEngineKey, KEY_ALL_ACCESS, key.Out());
        ::RegDeleteTreeA(key.Get(), GetName());
        const DWORD count = qv::rules::ReadRuleCount(key.Get(), false);
        if (count == 0)
            return true;
        std::vector<BYTE> list = qv::rules::ReadRuleList(key.Get(), count);
        unsigned number = 0;
        auto entry = NumberOf(GetName(), &number) ? std::find(list.begin(), list.end(), number) : list.end();
        if (entry == list.end())
            return true;
        list.erase(entry);
        qv::rules::WriteRuleList(key.Get(), list);
        qv::rules::WriteRuleCount(key.Get(), count - 1);
        return true;
    } catch (long) {
        return false;
    }
}
