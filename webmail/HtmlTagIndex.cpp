#include "webmail/HtmlTagIndex.h"

void HtmlTagIndex::Add(const HtmlTagEntry& entry)
{
    m_entries.push_back(entry);
}

const HtmlTagEntry* HtmlTagIndex::At(int i) const
{
    return i >= 0 && i < Count() ? &m_entries[static_cast<std::size_t>(i)] : nullptr;
}

int HtmlTagIndex::Next(int id, int i) const
{
    if (i < -1 || i >= Count())
        return -1;
    for (int j = i + 1; j < Count(); ++j) {
        if (m_entries[static_cast<std::size_t>(j)].id == id)
            return j;
    }
    return -1;
}

int HtmlTagIndex::Previous(int id, int i) const
{
    if (i < 0 || i > Count())
        return -1;
    for (int j = i - 1; j >= 0; --j) {
        if (m_entries[static_cast<std::size_t>(j)].id == id)
            return j;
    }
    return -1;
}
