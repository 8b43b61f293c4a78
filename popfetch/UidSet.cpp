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
std::vector<UidSet::Entry>::const_iterator UidSet::LowerBound(std::string_view id) const
{
    return std::lower_bound(m_entries.begin(), m_entries.end(), id,
                            [](const Entry& e, std::string_view key) { return std::string_view(e.id) < key; });
}

bool UidSet::IsValidId(std::string_view id)
{
    return !id.empty() && id.find_first_of("\r\n") == std::string_view::npos;
}

bool UidSet::Insert(std::string_view id, Value value)
{
    if (!IsValidId(id))
        return false;
    auto at = LowerBound(id);
    if (at != m_entries.end() && at->id == id)
        return false;
    m_entries.insert(at, Entry{std::string(id), value});
    m_modified = true;
    return true;
}

bool UidSet::Remove(std::string_view id)
{
    auto at = LowerBound(id);
    if (at == m_entries.end() || at->id != id)
        return false;
    m_entries.erase(at);
    m_modified = true;
    return true;
}

long UidSet::Find(std::string_view id) const
{
    auto at = LowerBound(id);
    return at != m_entries.end() && at->id == id ? static_cast<long>(at - m_entries.begin()) : -1;
}

UidSet::Value UidSet::ValueOf(std::string_view id) const
{
    long i = Find(id);
    return i < 0 ? 0 : m_entries[static_cast<std::size_t>(i)].value;
}

const UidSet::Entry* UidSet::First()
{
    m_cursor = 0;
    return Next();
}

const UidSet::Entry* UidSet::Next()
{
    if (m_cursor >= m_entries.size())
        return nullptr;
    return &m_entries[m_cursor++];
}

void UidSet::Clear()
{
    m_entries.clear();
    m_cursor = 0;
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
    std::vector<Entry> merged;
    merged.reserve(other.m_entries.size());
    for (const Entry& e : other.m_entries) {
        long mine = Find(e.id);
        merged.push_back(mine >= 0 ? m_entries[static_cast<std::size_t>(mine)] : e);
    }
    if (merged.size() != m_entries.size() ||
        !std::equal(merged.begin(), merged.end(), m_entries.begin(),
                    [](const Entry& a, const Entry& b) { return a.id == b.id; }))
        m_modified = true;
    m_entries = std::move(merged);
    m_cursor = 0;
    return true;
}
