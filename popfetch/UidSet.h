#pragma once
// UidSet: a sorted set of the unique IDs of one account's messages.
//
// Each ID is held once, with a value that the user of the set keeps beside it and that the set
// does not own (the POP3 fetcher keeps the message number, the web-mail fetchers a copy of the
// message's address). IDs sort in ascending order of their bytes, compared as unsigned. An ID is
// never empty and never holds a CR or LF: it is stored one a line in "UidList.dat".
//
// The entries lie in blocks of at most kBlock entries, each block in order and the blocks one
// after the other: an insertion moves the entries of one block, not of the whole set. A server
// lists its IDs in the order of its message numbers, which may be any order of the IDs (random
// ones, hashes, names): a set filled in that order costs O(log n + kBlock) an insertion instead
// of O(n), and a listing of 200,000 IDs is read in a moment instead of a minute.

#include <cstddef>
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

private:
    using Block = std::vector<Entry>;

public:
    // The entries in the set's order, for a range-for. Valid until the set changes.
    class Range {
    public:
        class Iterator {
        public:
            const Entry& operator*() const { return (*m_blocks)[m_block][m_index]; }
            const Entry* operator->() const { return &**this; }
            Iterator& operator++()
            {
                if (++m_index == (*m_blocks)[m_block].size()) {
                    ++m_block;
                    m_index = 0;
                }
                return *this;
            }
            bool operator==(const Iterator& other) const
            {
                return m_block == other.m_block && m_index == other.m_index;
            }

        private:
            friend class Range;
            Iterator(const std::vector<Block>* blocks, std::size_t block) : m_blocks(blocks), m_block(block) {}
            const std::vector<Block>* m_blocks;
            std::size_t m_block;
            std::size_t m_index = 0;
        };

        Iterator begin() const { return Iterator(m_blocks, 0); }
        Iterator end() const { return Iterator(m_blocks, m_blocks->size()); }

    private:
        friend class UidSet;
        explicit Range(const std::vector<Block>* blocks) : m_blocks(blocks) {}
        const std::vector<Block>* m_blocks;
    };

    // The most entries of a block: few enough that an insertion moves little, enough that the
    // blocks' own list stays short.
    static constexpr std::size_t kBlock = 256;

    // An ID the set can hold: not empty, without a line break.
    static bool IsValidId(std::string_view id);
    // False for an ID that is not valid, or one already present (it keeps its value).
    [[nodiscard]] bool Insert(std::string_view id, Value value);
    // False when the ID is not present.
    bool Remove(std::string_view id);
    // The index of the ID in the set's order, or -1.
    long Find(std::string_view id) const;
    bool Contains(std::string_view id) const;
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
    // The same, taking other's entries instead of copying them (other is left empty).
    bool AssignFrom(UidSet&& other);

    std::size_t Count() const { return m_count; }
    Range Entries() const { return Range(&m_blocks); }
    // Set by every insertion and removal; cleared by Clear and ClearModified.
    bool IsModified() const { return m_modified; }
    void ClearModified() { m_modified = false; }
    void MarkModified() { m_modified = true; }

private:
    // Where id is, or where it would go: the block and the place in it.
    struct Place {
        std::size_t block = 0;
        std::size_t index = 0;
        bool found = false;
    };
    Place Locate(std::string_view id) const;
    // Appends an entry greater than every entry of the set.
    void Append(Entry entry);

    std::string m_server;
    std::string m_user;
    std::vector<Block> m_blocks; // none empty
    std::size_t m_count = 0;
    std::size_t m_cursorBlock = 0; // the entry Next gives
    std::size_t m_cursorIndex = 0;
    bool m_modified = false;
};
