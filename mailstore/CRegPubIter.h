#pragma once
// CRegPubIter: walks the printing instructions in the order they are evaluated (RuleList).
// The walk works on its own copy of the list, so a change made meanwhile shows in the next
// walk. An instruction whose subkey is missing or unreadable is skipped.

#include "mailstore/CRegPublication.h"
#include "platform/wintypes.h"

#include <vector>

class CRegPubIter {
public:
    // With out null: reads RuleCount and RuleList (the RuleEngine key is created when missing);
    // when they cannot be read the walk yields nothing. With out given: *out := a new empty
    // instruction (null when memory runs out) and the walk yields nothing.
    explicit CRegPubIter(CRegPublication** out = nullptr);
    ~CRegPubIter();
    CRegPubIter(const CRegPubIter&) = delete;
    CRegPubIter& operator=(const CRegPubIter&) = delete;

    // The next instruction that loads (free it with CRegPublication::Destroy); null at the end
    // of the list or when memory runs out.
    CRegPublication* Next();
    // The same, loaded into into; false at the end.
    bool Next(CRegPublication* into);

private:
    // The name of the next list entry; false at the end.
    bool NextName(CharString* name);

    HKEY m_key = nullptr;
    std::vector<BYTE> m_list;
    DWORD m_count = 0;
    DWORD m_pos = 0;
};
