#include "localpop/MaildropSnapshot.h"

namespace qv::popdepot {

void MaildropSnapshot::Take()
{
    m_list = m_source.TakeList();
    m_marks.assign(m_list->Count(), false);
    m_marked = 0;
    m_markedSize = 0;
    m_taken = true;
}

void MaildropSnapshot::CommitMarks()
{
    std::vector<long> marked;
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        if (m_marks[i])
            marked.push_back(m_list->MessageId(i));
    }
    if (!marked.empty())
        m_source.CommitDeleted(marked);
    m_taken = false;
}

int MaildropSnapshot::Count() const
{
    return EntryCount() - m_marked;
}

long long MaildropSnapshot::SizeSum() const
{
    return m_list->SizeSum() - m_markedSize;
}

long long MaildropSnapshot::Size(int n) const
{
    return Holds(n) ? m_list->Size(static_cast<std::size_t>(n - 1)) : 0;
}

std::string MaildropSnapshot::UniqueId(int n) const
{
    return Holds(n) ? m_list->UniqueId(static_cast<std::size_t>(n - 1)) : std::string();
}

bool MaildropSnapshot::IsMarked(int n) const
{
    return Holds(n) && m_marks[static_cast<std::size_t>(n - 1)];
}

bool MaildropSnapshot::OpenMessage(int n, MessageWireStream* stream) const
{
    const std::size_t i = static_cast<std::size_t>(n - 1);
    return Holds(n) && !IsMarked(n) && stream->Open(m_list->Path(i), m_list->WholeFile(i));
}

int MaildropSnapshot::Mark(int n)
{
    if (!Holds(n))
        return 2;
    auto mark = m_marks.begin() + (n - 1);
    if (*mark)
        return 1;
    *mark = true;
    ++m_marked;
    m_markedSize += Size(n);
    return 0;
}

int MaildropSnapshot::UnmarkAll()
{
    m_marks.assign(m_list->Count(), false);
    m_marked = 0;
    m_markedSize = 0;
    return EntryCount();
}

} // namespace qv::popdepot
