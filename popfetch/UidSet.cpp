#include "popfetch/UidSet.h"

#include <algorithm>
#include <strings.h>

namespace {

bool SameNameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

} // namespace

// std::string compares its bytes as unsigned char, which is the order the set keeps.
UidSet::Place UidSet::Locate(std::string_view id) const
{
    Place place;
    if (m_blocks.empty())
        return place;
    // The first block whose last ID is not below id holds it, or would.
    auto block = std::lower_bound(m_blocks.begin(), m_blocks.end(), id,
                                  [](const Block& b, std::string_view key) { return std::string_view(b.back().id) < key; });
    if (block == m_blocks.end()) {
        place.block = m_blocks.size() - 1;
        place.index = m_blocks.back().size();
        return place;
    }
    auto at = std::lower_bound(block->begin(), block->end(), id,
                               [](const Entry& e, std::string_view key) { return std::string_view(e.id) < key; });
    place.block = static_cast<std::size_t>(block - m_blocks.begin());
    place.index = static_cast<std::size_t>(at - block->begin());
    place.found = at != block->end() && at->id == id;
    return place;
}

void UidSet::Append(Entry entry)
{
    if (m_blocks.empty() || m_blocks.back().size() >= kBlock) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(kBlock);
    }
    m_blocks.back().push_back(std::move(entry));
    ++m_count;
}

bool UidSet::IsValidId(std::string_view id)
{
    return !id.empty() && id.find_first_of("\r\n") == std::string_view::npos;
}

bool UidSet::Insert(std::string_view id, Value value)
{
    if (!IsValidId(id))
        return false;
    Place place = Locate(id);
    if (place.found)
        return false;
    m_modified = true;
    // IDs that come in order (a stored set being read, a server whose IDs grow) fill whole blocks.
    if (m_blocks.empty() || (place.block + 1 == m_blocks.size() && place.index == m_blocks.back().size())) {
        Append(Entry{std::string(id), value});
        return true;
    }
    if (m_blocks[place.block].size() >= kBlock) {
        // A full block splits in two halves.
        Block& full = m_blocks[place.block];
        const std::size_t half = full.size() / 2;
        Block upper;
        upper.reserve(kBlock);
        upper.insert(upper.end(), std::make_move_iterator(full.begin() + static_cast<std::ptrdiff_t>(half)),
                     std::make_move_iterator(full.end()));
        full.erase(full.begin() + static_cast<std::ptrdiff_t>(half), full.end());
        m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(place.block) + 1, std::move(upper));
        if (place.index > half) {
            ++place.block;
            place.index -= half;
        }
    }
    Block& block = m_blocks[place.block];
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(place.index), Entry{std::string(id), value});
    ++m_count;
    return true;
}

bool UidSet::Remove(std::string_view id)
{
    const Place place = Locate(id);
    if (!place.found)
        return false;
    Block& block = m_blocks[place.block];
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(place.index));
    if (block.empty())
        m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(place.block));
    --m_count;
    m_modified = true;
    return true;
}

long UidSet::Find(std::string_view id) const
{
    const Place place = Locate(id);
    if (!place.found)
        return -1;
    std::size_t index = place.index;
    for (std::size_t b = 0; b < place.block; ++b)
        index += m_blocks[b].size();
    return static_cast<long>(index);
}

bool UidSet::Contains(std::string_view id) const
{
    return Locate(id).found;
}

UidSet::Value UidSet::ValueOf(std::string_view id) const
{
    const Place place = Locate(id);
    return place.found ? m_blocks[place.block][place.index].value : 0;
}

const UidSet::Entry* UidSet::First()
{
    m_cursorBlock = 0;
    m_cursorIndex = 0;
    return Next();
}

const UidSet::Entry* UidSet::Next()
{
    if (m_cursorBlock < m_blocks.size() && m_cursorIndex >= m_blocks[m_cursorBlock].size()) {
        ++m_cursorBlock;
        m_cursorIndex = 0;
    }
    if (m_cursorBlock >= m_blocks.size())
        return nullptr;
    return &m_blocks[m_cursorBlock][m_cursorIndex++];
}

void UidSet::Clear()
{
    m_blocks.clear();
    m_count = 0;
    m_cursorBlock = 0;
    m_cursorIndex = 0;
    m_modified = false;
}

void UidSet::SetNames(std::string_view server, std::string_view user)
{
    m_server.assign(server);
    m_user.assign(user);
}

bool UidSet::AssignFrom(const UidSet& other)
{
    if (!SameNameIgnoringCase(m_server, other.m_server) || !SameNameIgnoringCase(m_user, other.m_user))
        return false;
    UidSet merged;
    bool same = other.m_count == m_count;
    for (const Entry& e : other.Entries()) {
        const Place mine = Locate(e.id);
        same = same && mine.found;
        merged.Append(mine.found ? m_blocks[mine.block][mine.index] : e);
    }
    if (!same)
        m_modified = true;
    m_blocks = std::move(merged.m_blocks);
    m_count = merged.m_count;
    m_cursorBlock = 0;
    m_cursorIndex = 0;
    return true;
}

bool UidSet::AssignFrom(UidSet&& other)
{
    if (!SameNameIgnoringCase(m_server, other.m_server) || !SameNameIgnoringCase(m_user, other.m_user))
        return false;
    bool same = other.m_count == m_count;
    for (Block& block : other.m_blocks)
        for (Entry& e : block) {
            const Place mine = Locate(e.id);
            same = same && mine.found;
            if (mine.found)
                e.value = m_blocks[mine.block][mine.index].value;
        }
    if (!same)
        m_modified = true;
    m_blocks = std::move(other.m_blocks);
    m_count = other.m_count;
    other.Clear();
    m_cursorBlock = 0;
    m_cursorIndex = 0;
    return true;
}
