#pragma once
// UidSet: a sorted set of the unique IDs of one account's messages.
//
// Each ID is held once, with a value that the user of the set keeps beside it and that the set
// does not own (the POP3 fetcher keeps the message number, the web-mail fetchers a copy of the
// message's address). IDs sort in ascending order of their bytes, compared as unsigned. An ID is
// never empty and never holds a CR or LF: it is stored one a line in "UidList.dat".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class UidSet {
public:
    using Value = std::uintptr_t;
    struct Entry {
        std::string id;
        Value value = 0;
    };

    // An ID the set can hold: not empty, without a line break.
    static bool IsValidId(std::string_view id);
    // False for an ID that is not valid, or one already present (it keeps its value).
    [[nodiscard]] bool Insert(std::string_view id, Value value);
    // False when the ID is not present.
    bool Remove(std::string_view id);
    // The index of the ID in the set's order, or -1.
    long Find(std::string_view id) const;
    bool Contains(std::string_view id) const { return Find(id) >= 0; }
    // The value kept with the ID, or 0.
    Value ValueOf(std::string_view id) const;

    // Walks the set in order: First restarts the walk. Null at the end. After an insertion or
    // removal, a walk in progress may skip or repeat an entry: start it again with First.
    const Entry* First();
    const Entry* Next();

    void Clear();
    // The account the set belongs to (absent names are empty).
    void SetNames(std::string_view server, std::string_view user);
    const std::string& Server() const { return m_server; }
    const std::string& User() const { return m_user; }

    // Makes this set hold the IDs of other, when both belong to the same account (server and user
    // names equal without regard to case): IDs not in other are removed, IDs of other that are
    // missing here are inserted with other's value; IDs present in both keep their value here.
    // False, and nothing changes, for another account.
    bool AssignFrom(const UidSet& other);

    std::size_t Count() const { return m_entries.size(); }
    const std::vector<Entry>& Entries() const { return m_entries; }
    // Set by every insertion and removal; cleared by Clear and ClearModified.
    bool IsModified() const { return m_modified; }
    void ClearModified() { m_modified = false; }
    void MarkModified() { m_modified = true; }

private:
    std::vector<Entry>::const_iterator LowerBound(std::string_view id) const;

    std::string m_server;
    std::string m_user;
    std::vector<Entry> m_entries; // ascending by id
    std::size_t m_cursor = 0;     // the next entry Next gives
    bool m_modified = false;
};
