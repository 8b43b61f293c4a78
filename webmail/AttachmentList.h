#pragma once
// AttachmentList: the attachments of a message page, in page order. An index outside 0 to
// Count() - 1 finds nothing.

#include "webmail/AttachmentInfo.h"

#include <vector>

class AttachmentList {
public:
    void Add(const AttachmentInfo& attachment) { m_items.push_back(attachment); }
    void Clear() { m_items.clear(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    // Null for an index outside the list.
    const AttachmentInfo* At(int i) const
    {
        return i >= 0 && i < Count() ? &m_items[static_cast<std::size_t>(i)] : nullptr;
    }

private:
    std::vector<AttachmentInfo> m_items;
};
