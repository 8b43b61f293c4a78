#include "popfetch/PopUidTracker.h"

bool PopUidTracker::Save()
{
    return SaveStoredSet(true);
}

bool PopUidTracker::SaveUncommitted()
{
    return SaveStoredSet(false);
}

// The stored set becomes: the IDs stored before (only those still on the server, when the
// server's list is complete and its DELEs are done), plus the IDs stored in this pull, less the
// IDs of messages the server has deleted.
bool PopUidTracker::SaveStoredSet(bool deletionsDone)
{
    if (!m_serverList) {
        SetLastError(m_openError);
        return false;
    }
    if (m_numberMode)
        return true;
    UidSet& stored = m_stored.Set();
    const bool listComplete = deletionsDone && !m_listCut;
    auto gone = [&](const std::string& id) { return deletionsDone && m_deletedNow.Contains(id); };
    UidSet result;
    result.SetNames(stored.Server(), stored.User());
    for (const UidSet::Entry& e : stored.Entries()) {
        if ((!listComplete || m_serverList->Contains(e.id)) && !gone(e.id))
            (void)result.Insert(e.id, e.value);
    }
    for (const UidSet::Entry& e : m_storedNow.Entries()) {
        if (!gone(e.id))
            (void)result.Insert(e.id, e.value);
    }
    (void)stored.AssignFrom(result);
    return m_stored.Save();
}

bool PopUidTracker::Add(std::string_view id, UidSet::Value number)
{
    if (!UidTracker::Add(id, number))
        return false;
    m_idOfNumber[number] = std::string(id);
    return true;
}

void PopUidTracker::Reset()
{
    if (m_serverList && m_serverList->Count() != 0)
        m_listCut = true;
    UidTracker::Reset();
    m_numberMode = false;
    m_count = 0;
    m_counter = 0;
}

long PopUidTracker::Count()
{
    return m_numberMode ? m_count : UidTracker::Count();
}

void PopUidTracker::EnterNumberMode(long n)
{
    Reset();
    m_count = n;
    m_numberMode = true;
}

UidSet::Value PopUidTracker::FirstNumber()
{
    if (m_numberMode) {
        m_counter = 0;
        return NextNumber();
    }
    const UidSet::Entry* e = FirstNew();
    return e ? e->value : 0;
}

UidSet::Value PopUidTracker::NextNumber()
{
    if (m_numberMode)
        return m_counter < m_count ? static_cast<UidSet::Value>(++m_counter) : 0;
    const UidSet::Entry* e = NextNew();
    return e ? e->value : 0;
}

void PopUidTracker::MarkStored(UidSet::Value number)
{
    auto it = m_idOfNumber.find(number);
    if (it != m_idOfNumber.end())
        (void)m_storedNow.Insert(it->second, 0);
}

void PopUidTracker::MarkDeleted(UidSet::Value number)
{
    auto it = m_idOfNumber.find(number);
    if (it != m_idOfNumber.end())
        (void)m_deletedNow.Insert(it->second, 0);
}

std::vector<UidSet::Value> PopUidTracker::StoredOnServer() const
{
    std::vector<UidSet::Value> numbers;
    if (!m_serverList || m_numberMode)
        return numbers;
    for (const UidSet::Entry& e : m_serverList->Entries()) {
        if (m_stored.Set().Contains(e.id) && !m_storedNow.Contains(e.id) && !m_deletedNow.Contains(e.id))
            numbers.push_back(e.value);
    }
    return numbers;
}
