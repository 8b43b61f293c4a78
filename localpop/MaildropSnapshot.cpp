#include "localpop/MaildropSnapshot.h"

namespace qv::popdepot {

void MaildropSnapshot::Take()
{
    m_entries = m_source.TakeEntries();
    m_marks.assign(m_entries.size(), false);
    m_taken = true;
}

void MaildropSnapshot::CommitMarks()
{
    std::vector<long> marked;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_marks[i])
            marked.push_back(m_entries[i].messageId);
    }
    if (!marked.empty())
        m_source.CommitDeleted(marked);
    m_taken = false;
}

int MaildropSnapshot::Count() const
{
    int count = 0;
    for (bool marked : m_marks)
        count += marked ? 0 : 1;
    return count;
}

long long MaildropSnapshot::SizeSum() const
{
    long long sum = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        sum += m_marks[i] ? 0 : m_entries[i].size;
    return sum;
}

const MaildropEntry* MaildropSnapshot::Entry(int n) const
{
    if (n < 1 || n > EntryCount())
        return nullptr;
    return &m_entries[static_cast<std::size_t>(n - 1)];
}

long long MaildropSnapshot::Size(int n) const
{
    const MaildropEntry* entry = Entry(n);
    return entry ? entry->size : 0;
}

std::string MaildropSnapshot::UniqueId(int n) const
{
    const MaildropEntry* entry = Entry(n);
    return entry ? entry->uniqueId : std::string();
}

bool MaildropSnapshot::IsMarked(int n) const
{
    return Entry(n) && m_marks[static_cast<std::size_t>(n - 1)];
}

bool MaildropSnapshot::OpenMessage(int n, MessageWireStream* stream) const
{
    const MaildropEntry* entry = Entry(n);
    return entry && !IsMarked(n) && stream->Open(entry->path);
}

int MaildropSnapshot::Mark(int n)
{
    if (!Entry(n))
        return 2;
    auto mark = m_marks.begin() + (n - 1);
    if (*mark)
        return 1;
    *mark = true;
    return 0;
}

int MaildropSnapshot::UnmarkAll()
{
    m_marks.assign(m_entries.size(), false);
    return EntryCount();
}

} // namespace qv::popdepot
