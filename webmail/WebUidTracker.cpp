#include "webmail/WebUidTracker.h"

#include "webmail/ComponentLog.h"

BOOL WebUidTracker::Add(const char* id, const char* url)
{
    if (!id)
        return FALSE;
    m_urls.emplace_back(url ? url : "");
    if (UidTracker::Add(id, reinterpret_cast<UidSet::Value>(m_urls.back().c_str())))
        return TRUE;
    m_urls.pop_back();
    return FALSE;
}

BOOL WebUidTracker::AddListed(const char* id, const char* url)
{
    std::string_view text = id ? id : "";
    if (!UidSet::IsValidId(text)) {
        ComponentLog().Warning("A row of the message list names no message id that can be kept; it is passed over.");
        return TRUE;
    }
    if (m_serverList && m_serverList->Contains(text))
        return TRUE;
    return Add(id, url);
}

void WebUidTracker::Reset()
{
    UidTracker::Reset();
    m_urls.clear();
    m_currentId.clear();
}

const char* WebUidTracker::UrlOf(const UidSet::Entry* entry)
{
    return entry ? reinterpret_cast<const char*>(entry->value) : nullptr;
}

const char* WebUidTracker::Current(const UidSet::Entry* entry)
{
    m_currentId = entry ? entry->id : std::string();
    return UrlOf(entry);
}

const char* WebUidTracker::FirstNewKey()
{
    return Current(FirstNew());
}

const char* WebUidTracker::NextNewKey()
{
    return Current(NextNew());
}

bool WebUidTracker::MarkStored(std::string_view id)
{
    (void)m_storedNow.Insert(id, 0);
    return SaveStoredSet(false);
}

bool WebUidTracker::MarkDeleted(std::string_view id)
{
    (void)m_deletedNow.Insert(id, 0);
    return SaveStoredSet(false);
}

bool WebUidTracker::IsNew(const UidSet::Entry& entry) const
{
    return !WasStored(entry.id);
}

bool WebUidTracker::WasStored(std::string_view id) const
{
    return m_stored.Set().Contains(id) || m_storedNow.Contains(id) || m_deletedNow.Contains(id);
}

std::vector<std::pair<std::string, std::string>> WebUidTracker::StoredOnService() const
{
    std::vector<std::pair<std::string, std::string>> stored;
    if (!m_serverList)
        return stored;
    for (const UidSet::Entry& e : m_serverList->Entries()) {
        if (!UidTracker::IsNew(e) && !m_deletedNow.Contains(e.id))
            stored.emplace_back(e.id, UrlOf(&e));
    }
    return stored;
}

bool WebUidTracker::Save()
{
    return m_recordEach ? SaveStoredSet(true) : UidTracker::Save();
}

// The stored set becomes: the IDs stored before (only those still listed, once the whole list
// was read), plus the IDs stored in this check, less the IDs the service has deleted.
bool WebUidTracker::SaveStoredSet(bool listComplete)
{
    if (!m_serverList) {
        SetLastError(m_openError);
        return false;
    }
    UidSet& stored = m_stored.Set();
    UidSet result;
    result.SetNames(stored.Server(), stored.User());
    for (const UidSet::Entry& e : stored.Entries()) {
        if ((!listComplete || m_serverList->Contains(e.id)) && !m_deletedNow.Contains(e.id))
            (void)result.Insert(e.id, e.value);
    }
    for (const UidSet::Entry& e : m_storedNow.Entries()) {
        if (!m_deletedNow.Contains(e.id))
            (void)result.Insert(e.id, e.value);
    }
    (void)stored.AssignFrom(result);
    return m_stored.Save();
}
