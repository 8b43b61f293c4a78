#include "popfetch/UidTracker.h"

#include "mailstore/ProductRegistry.h"
#include "platform/registry/Registry.h"

UidTracker::UidTracker()
    : m_leaveOnServer(ReadLeaveOnServer())
{
}

bool UidTracker::ReadLeaveOnServer()
{
    DWORD type = REG_NONE;
    std::string bytes;
    return qv::ReadProductValue("LeaveOnServer", &type, &bytes) == ERROR_SUCCESS && type == REG_BINARY &&
           !bytes.empty() && bytes[0] != 0;
}

bool UidTracker::Open(std::string_view server, std::string_view user)
{
    m_serverList.reset();
    if (!m_stored.Load(server, user)) {
        m_openError = GetLastError();
        return false;
    }
    m_serverList.emplace();
    m_serverList->SetNames(server, user);
    return true;
}

bool UidTracker::Save()
{
    if (!m_serverList) {
        SetLastError(m_openError);
        return false;
    }
    UidSet& stored = m_stored.Set();
    if (m_leaveOnServer) {
        (void)stored.AssignFrom(*m_serverList);
    } else if (stored.Count() != 0) {
        stored.Clear();
        stored.MarkModified();
    }
    return m_stored.Save();
}

bool UidTracker::Add(std::string_view id, UidSet::Value value)
{
    return m_serverList && m_serverList->Insert(id, value);
}

void UidTracker::Reset()
{
    if (m_serverList)
        m_serverList->Clear();
}

long UidTracker::Count()
{
    if (!m_serverList)
        return 0;
    if (!SkipsStored())
        return static_cast<long>(m_serverList->Count());
    long count = 0;
    for (const UidSet::Entry& e : m_serverList->Entries())
        count += IsNew(e) ? 1 : 0;
    return count;
}

bool UidTracker::IsNew(const UidSet::Entry& entry) const
{
    return !m_stored.Set().Contains(entry.id);
}

const UidSet::Entry* UidTracker::SkipToNew(const UidSet::Entry* entry)
{
    while (entry && SkipsStored() && !IsNew(*entry))
        entry = m_serverList->Next();
    return entry;
}

const UidSet::Entry* UidTracker::FirstNew()
{
    return m_serverList ? SkipToNew(m_serverList->First()) : nullptr;
}

const UidSet::Entry* UidTracker::NextNew()
{
    return m_serverList ? SkipToNew(m_serverList->Next()) : nullptr;
}
