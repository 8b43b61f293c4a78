#include "mailstore/RuleEngineKey_private.h"

#include "mailstore/CRegPublication.h"
#include "mailstore/DBLog_private.h"
#include "platform/registry/Registry.h"

#include <atomic>
#include <string>

namespace qv::rules {

namespace {

// The byte of a list entry that names no instruction.
constexpr BYTE kNoEntry = 255;

} // namespace

KeyHolder::~KeyHolder()
{
    Close();
}

void KeyHolder::Close()
{
    if (m_key)
        RegCloseKey(m_key);
    m_key = nullptr;
}

void CreateRuleEngineKey(KeyHolder* key)
{
    key->Close();
    CRegPublication::RegCreateKeyExA(HKEY_LOCAL_MACHINE, CRegPublication::s_pszRuleEngineKey, key->Out());
}

DWORD ReadRuleCount(HKEY key, bool missingIsZero)
{
    DWORD count = 0;
    DWORD size = sizeof count;
    try {
        CRegPublication::RegQueryValueExA(key, CRegPublication::s_pszRuleCount, nullptr,
                                          reinterpret_cast<BYTE*>(&count), &size);
    } catch (long error) {
        if (error == ERROR_FILE_NOT_FOUND && missingIsZero)
            return 0;
        throw;
    }
    if (count > CRegPublication::kMaxRules) {
        // Written by hand or damaged: its list cannot be read. Said once, not in every walk.
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            qv::db::LogError("The printing instructions cannot be read: \"RuleCount\" is " + std::to_string(count) +
                             ", more than " + std::to_string(CRegPublication::kMaxRules));
        throw static_cast<long>(ERROR_BADDB);
    }
    return count;
}

std::vector<BYTE> ReadRuleList(HKEY key, DWORD count)
{
    std::vector<BYTE> list(count, kNoEntry);
    DWORD size = count;
    CRegPublication::RegQueryValueExA(key, CRegPublication::s_pszRuleList, nullptr, list.data(), &size);
    return list;
}

void WriteRuleCount(HKEY key, DWORD count)
{
    CRegPublication::RegSetValueExA(key, CRegPublication::s_pszRuleCount, REG_DWORD,
                                    reinterpret_cast<const BYTE*>(&count), sizeof count);
}

void WriteRuleList(HKEY key, const std::vector<BYTE>& list)
{
    CRegPublication::RegSetValueExA(key, CRegPublication::s_pszRuleList, REG_BINARY, list.data(),
                                    static_cast<DWORD>(list.size()));
}

} // namespace qv::rules
