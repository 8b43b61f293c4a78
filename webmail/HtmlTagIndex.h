#pragma once
// HtmlTagIndex: the index of the tags or elements of one piece of HTML: for each entry its tag
// id, whether it is an end tag, its offset (bytes from the start of the element's text) and
// its length in bytes. Searches give an entry's index, or -1; an index outside 0 to Count() - 1
// finds nothing.

#include <vector>

struct HtmlTagEntry {
    bool closing = false;
    int id = 0;
    int offset = 0;
    int length = 0;
};

class HtmlTagIndex {
public:
    void Add(const HtmlTagEntry& entry);
    void Clear() { m_entries.clear(); }
    int Count() const { return static_cast<int>(m_entries.size()); }
    // Null for an index outside the index.
    const HtmlTagEntry* At(int i) const;

    int First(int id) const { return Next(id, -1); }
    int Last(int id) const { return Previous(id, Count()); }
    // The next entry with the id after i (i = -1: from the start).
    int Next(int id, int i) const;
    // The entry with the id before i (i = Count(): from the end).
    int Previous(int id, int i) const;

private:
    std::vector<HtmlTagEntry> m_entries;
};
