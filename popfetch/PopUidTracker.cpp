#include "popfetch/PopUidTracker.h"

bool PopUidTracker::Save()
{
    return SaveStoredSet(true);
}

bool PopUidTracker::SaveUncommitted()
{
    return SaveStoredSet(false);
}

// The stored set becomes: the IDs stored before (only those the server listed at this pull's
// start, when that list is complete and the session ended with QUIT), plus the IDs stored in
// this pull. An ID whose DELE the server accepted stays while the server lists it: it goes at
// the first pull whose list no longer has it.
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
    UidSet result;
    result.SetNames(stored.Server(), stored.User());
    for (const UidSet::Entry& e : stored.Entries()) {
        if (!listComplete || m_serverList->Contains(e.id))
            (void)result.Insert(e.id, e.value);
    }
    for (const UidSet::Entry& e : m_storedNow.Entries())
        (void)result.Insert(e.id, e.value);
    (void)stored.AssignFrom(result);
    return m_stored.Save();
}

bool PopUidTracker::Add(std::string_view id, UidSet::Value number)
{
    if (HasNumber(number) || !UidTracker::Add(id, number))
        return false;
    m_idOfNumber[number] = std::string(id);
    return true;
}

void PopUidTracker::Reset()
{
    if (m_serverList && m_serverList->Count() != 0)
        m_listCut = true;
    UidTracker::Reset();
    m_idOfNumber.clear();
    m_numberMode = false;
    m_count = 0;
    m_counter = 0;
}

void PopUidTracker::NewSession()
{
    Reset();
    m_listCut = false;
    m_deletedNow.Clear();
    m_numbersDeleted.clear();
}

long PopUidTracker::Count()
{
    if (!m_numberMode)
        return UidTracker::Count();
    long count = 0;
    for (long n = 1; n <= m_count; ++n)
        count += NumberDone(static_cast<UidSet::Value>(n)) ? 0 : 1;
    return count;
}

bool PopUidTracker::IsNew(const UidSet::Entry& entry) const
{
    return UidTracker::IsNew(entry) && !m_storedNow.Contains(entry.id) && !m_skippedNow.Contains(entry.id);
}

bool PopUidTracker::NumberDone(UidSet::Value number) const
{
    return m_numbersStored.count(number) != 0 || m_numbersSkipped.count(number) != 0;
}

std::string PopUidTracker::IdOf(UidSet::Value number) const
{
    auto it = m_idOfNumber.find(number);
    return it == m_idOfNumber.end() ? std::string() : it->second;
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
    if (m_numberMode) {
        while (m_counter < m_count) {
            auto n = static_cast<UidSet::Value>(++m_counter);
            if (!NumberDone(n))
                return n;
        }
        return 0;
    }
    const UidSet::Entry* e = NextNew();
    return e ? e->value : 0;
}

void PopUidTracker::MarkStored(UidSet::Value number)
{
    if (m_numberMode)
        m_numbersStored.insert(number);
    else if (auto it = m_idOfNumber.find(number); it != m_idOfNumber.end())
        (void)m_storedNow.Insert(it->second, 0);
}

void PopUidTracker::MarkSkipped(UidSet::Value number)
{
    if (m_numberMode)
        m_numbersSkipped.insert(number);
    else if (auto it = m_idOfNumber.find(number); it != m_idOfNumber.end())
        (void)m_skippedNow.Insert(it->second, 0);
}

void PopUidTracker::MarkDeleted(UidSet::Value number)
{
    if (m_numberMode)
        m_numbersDeleted.insert(number);
    else if (auto it = m_idOfNumber.find(number); it != m_idOfNumber.end())
        (void)m_deletedNow.Insert(it->second, 0);
}

std::vector<UidSet::Value> PopUidTracker::StoredOnServer() const
{
    std::vector<UidSet::Value> numbers;
    if (m_numberMode) {
        for (UidSet::Value n : m_numbersStored)
            if (m_numbersDeleted.count(n) == 0 && n <= static_cast<UidSet::Value>(m_count))
                numbers.push_back(n);
        return numbers;
    }
    if (!m_serverList)
        return numbers;
    for (const UidSet::Entry& e : m_serverList->Entries()) {
        const bool stored = m_stored.Set().Contains(e.id) || m_storedNow.Contains(e.id);
        if (stored && !m_deletedNow.Contains(e.id))
            numbers.push_back(e.value);
    }
    return numbers;
}
