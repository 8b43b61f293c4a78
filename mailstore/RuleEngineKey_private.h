#pragma once
// The RuleEngine key of the printing instructions and its two list values, for
// CRegPublication, CRegPubIter and CUserChoices. Every function here throws the registry's
// error code (a long) when a call fails; the classes turn that into their false results.

#include "platform/wintypes.h"

#include <vector>

namespace qv::rules {

// An open registry key, closed when the holder goes.
class KeyHolder {
public:
    KeyHolder() = default;
    explicit KeyHolder(HKEY key) : m_key(key) {}
    ~KeyHolder();
    KeyHolder(const KeyHolder&) = delete;
    KeyHolder& operator=(const KeyHolder&) = delete;

    HKEY Get() const { return m_key; }
    HKEY* Out() { return &m_key; }
    void Close();

private:
    HKEY m_key = nullptr;
};

// Opens the RuleEngine key with all access, creating it when missing.
void CreateRuleEngineKey(KeyHolder* key);
// "RuleCount"; with missingIsZero a value that does not exist reads as 0. A count above
// CRegPublication::kMaxRules is unreadable (ERROR_BADDB), logged the first time.
DWORD ReadRuleCount(HKEY key, bool missingIsZero);
// count bytes of "RuleList" (255 where the stored list is shorter).
std::vector<BYTE> ReadRuleList(HKEY key, DWORD count);
// Writes "RuleCount" and "RuleList" (the list's size is the count).
void WriteRuleCount(HKEY key, DWORD count);
void WriteRuleList(HKEY key, const std::vector<BYTE>& list);

} // namespace qv::rules
