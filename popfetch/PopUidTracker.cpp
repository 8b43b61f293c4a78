#include "popfetch/PopUidTracker.h"

#include <algorithm>

using qv::msg::MessageIdentity;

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
    std::vector<std::string> dropped;
    for (const UidSet::Entry& e : result.Entries()) {
        UidStateFile::Identities identities;
        if (KeepIdentities(e.id, &identities))
            m_stored.SetIdentities(e.id, std::move(identities));
        else
            dropped.push_back(e.id);
    }
    for (const std::string& id : dropped)
        (void)result.Remove(id);
    (void)stored.AssignFrom(std::move(result));
    return m_stored.Save();
}

// What was recorded for the ID, less what a check showed is no longer listed under it (unless
// the server listed the ID for more than one message), plus the identity of the message stored
// under it in this pull. An ID whose check found none of its messages, and under which nothing
// was stored now, goes.
bool PopUidTracker::KeepIdentities(const std::string& id, UidStateFile::Identities* identities) const
{
    *identities = m_stored.IdentitiesOf(id);
    auto checked = m_checked.find(id);
    const bool dropUnseen = checked != m_checked.end() && !m_shared.Contains(id);
    if (dropUnseen) {
        identities->clear();
        if (checked->second)
            identities->push_back(*checked->second);
    }
    auto now = m_identityNow.find(id);
    if (now != m_identityNow.end() && now->second != MessageIdentity() &&
        std::find(identities->begin(), identities->end(), now->second) == identities->end())
        identities->push_back(now->second);
    // An ID listed for more than one message keeps a marker (an identity that agrees with every
    // size and no header or text): its message is checked at every pull, LeaveOnServer or not.
    if (m_shared.Contains(id) && !identities->empty() &&
        std::find(identities->begin(), identities->end(), MessageIdentity()) == identities->end())
        identities->push_back(MessageIdentity());
    return !(dropUnseen && identities->empty() && !m_storedNow.Contains(id));
}

bool PopUidTracker::Add(std::string_view id, UidSet::Value number)
{
    if (HasNumber(number) || !UidTracker::Add(id, number))
        return false;
    m_idOfNumber[number] = std::string(id);
    return true;
}

bool PopUidTracker::AddFromHeader(std::string_view id, UidSet::Value number)
{
    if (!Add(id, number))
        return false;
    m_fromHeader.insert(number);
    return true;
}

void PopUidTracker::MarkShared(std::string_view id)
{
    (void)m_shared.Insert(id, 0);
}

void PopUidTracker::Reset()
{
    if (m_serverList && m_serverList->Count() != 0)
        m_listCut = true;
    UidTracker::Reset();
    m_idOfNumber.clear();
    m_fromHeader.clear();
    m_numberMode = false;
    m_count = 0;
    m_counter = 0;
}

void PopUidTracker::NewSession()
{
    Reset();
    m_listCut = false;
    m_storedSession.clear();
    for (UidSet* set : {&m_sameNow, &m_provenNow, &m_newNow, &m_compare, &m_deletedNow})
        set->Clear();
    m_sample.clear();
    m_sampleTaken = false;
    m_numbersStored.clear();
    m_numbersDeleted.clear();
}

long PopUidTracker::Count()
{
    if (!m_numberMode)
        return UidTracker::Count();
    // What this session did, not 1 to N: N is the server's word and may be anything.
    const auto last = static_cast<UidSet::Value>(m_count);
    long done = 0;
    for (UidSet::Value n : m_numbersStored)
        done += n <= last ? 1 : 0;
    for (UidSet::Value n : m_numbersSkipped)
        done += n <= last && m_numbersStored.count(n) == 0 ? 1 : 0;
    return m_count - done;
}

bool PopUidTracker::IsNew(const UidSet::Entry& entry) const
{
    if (StoredInSession(entry.value) || m_skippedNow.Contains(entry.id))
        return false;
    return !Known(entry.id) || m_newNow.Contains(entry.id);
}

UidStateFile::Identities PopUidTracker::Recorded(const std::string& id) const
{
    UidStateFile::Identities identities = m_stored.IdentitiesOf(id);
    auto now = m_identityNow.find(id);
    if (now != m_identityNow.end() && std::find(identities.begin(), identities.end(), now->second) == identities.end())
        identities.push_back(now->second);
    return identities;
}

bool PopUidTracker::NumbersAsIds() const
{
    return !m_idOfNumber.empty() && std::all_of(m_idOfNumber.begin(), m_idOfNumber.end(), [this](const auto& listed) {
        return m_fromHeader.count(listed.first) == 0 && listed.second == std::to_string(listed.first);
    });
}

PopUidTracker::Verdict PopUidTracker::CheckOf(UidSet::Value number, const UidStateFile::Identities& recorded) const
{
    const bool headerKnown = std::any_of(recorded.begin(), recorded.end(),
                                         [](const MessageIdentity& identity) { return identity.header != 0; });
    return headerKnown && m_fromHeader.count(number) == 0 && !m_headerTooLong.Contains(IdOf(number))
               ? Verdict::CheckHeader
               : Verdict::CheckText;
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

std::vector<std::pair<UidSet::Value, PopUidTracker::Verdict>>
PopUidTracker::Judge(const std::function<std::uint64_t(UidSet::Value)>& listedSize)
{
    std::vector<std::pair<UidSet::Value, Verdict>> checks;
    if (!m_serverList || m_numberMode)
        return checks;
    // With LeaveOnServer set, the messages whose sizes agree are taken for the ones stored once
    // the sample shows that the IDs are not reused; those that cannot be are checked.
    m_numbersAsIds = NumbersAsIds();
    const bool numbersAsIds = m_numbersAsIds;
    const bool sampleFailed = m_sampleTaken && m_newNow.Contains(m_sample);
    std::vector<const UidSet::Entry*> trusted;
    for (const UidSet::Entry& e : m_serverList->Entries()) {
        if (!Known(e.id) || StoredInSession(e.value) || m_sameNow.Contains(e.id) || m_newNow.Contains(e.id))
            continue;
        const UidStateFile::Identities recorded = Recorded(e.id);
        if (recorded.empty()) {
            (void)(m_leaveOnServer ? m_sameNow : m_newNow).Insert(e.id, 0);
            continue;
        }
        const std::uint64_t size = listedSize(e.value);
        const bool sizeAgrees = std::any_of(recorded.begin(), recorded.end(),
                                            [size](const MessageIdentity& identity) { return identity.MayHaveListedSize(size); });
        const bool reused = numbersAsIds || recorded.size() > 1 || m_shared.Contains(e.id) || sampleFailed;
        if (m_leaveOnServer && sizeAgrees && !reused)
            trusted.push_back(&e);
        else
            checks.emplace_back(e.value, CheckOf(e.value, recorded));
    }
    if (trusted.empty())
        return checks;
    if (!m_sampleTaken) {
        // The sample: the last listed of them whose header TOP can show (IDs taken from the header
        // are as unique as the headers are).
        m_sampleTaken = true;
        const UidSet::Entry* sample = nullptr;
        for (const UidSet::Entry* e : trusted)
            if ((!sample || e->value > sample->value) && CheckOf(e->value, Recorded(e->id)) == Verdict::CheckHeader)
                sample = e;
        if (sample) {
            m_sample = sample->id;
            checks.emplace_back(sample->value, Verdict::CheckHeader);
            return checks;
        }
    }
    for (const UidSet::Entry* e : trusted)
        (void)m_sameNow.Insert(e->id, 0);
    return checks;
}

void PopUidTracker::Decide(const std::string& id, const MessageIdentity* matched)
{
    if (matched) {
        (void)m_newNow.Remove(id);
        (void)m_sameNow.Insert(id, 0);
        (void)m_provenNow.Insert(id, 0);
        m_checked[id] = *matched;
    } else {
        (void)m_newNow.Insert(id, 0);
        m_checked[id] = std::nullopt;
    }
}

void PopUidTracker::JudgeHeader(UidSet::Value number, std::uint64_t header, std::uint64_t listedSize, bool serverFields,
                                bool namesMessage)
{
    const std::string id = IdOf(number);
    if (id.empty())
        return;
    const auto matches = [&](const MessageIdentity& identity) {
        return identity.header != 0 && identity.header == header && (serverFields || identity.MayHaveListedSize(listedSize));
    };
    for (const std::string& under : StoredUnder(id, namesMessage && m_numbersAsIds)) {
        for (const MessageIdentity& identity : Recorded(under)) {
            if (matches(identity)) {
                // The same message; the size it is listed with now is the one to expect from now on.
                MessageIdentity now = identity;
                if (listedSize != 0)
                    now.listedSize = listedSize;
                Decide(id, &now);
                return;
            }
        }
    }
    Decide(id, nullptr);
}

std::vector<std::string> PopUidTracker::StoredUnder(const std::string& id, bool anyId) const
{
    std::vector<std::string> ids{id};
    if (anyId)
        for (const UidSet* set : {&m_stored.Set(), &m_storedNow})
            for (const UidSet::Entry& e : set->Entries())
                if (e.id != id)
                    ids.push_back(e.id);
    return ids;
}

bool PopUidTracker::HasRecordedHeader(UidSet::Value number, std::uint64_t header) const
{
    const UidStateFile::Identities recorded = Recorded(IdOf(number));
    return std::any_of(recorded.begin(), recorded.end(),
                       [header](const MessageIdentity& identity) { return identity.header == header; });
}

void PopUidTracker::HeaderUnavailable(UidSet::Value number)
{
    const std::string id = IdOf(number);
    if (!id.empty() && id == m_sample)
        (void)m_sameNow.Insert(id, 0); // the sample tells nothing: the IDs count as unique
    else
        CompareOnArrival(number);
}

void PopUidTracker::MarkHeaderTooLong(UidSet::Value number)
{
    const std::string id = IdOf(number);
    if (!id.empty())
        (void)m_headerTooLong.Insert(id, 0);
    CompareOnArrival(number);
}

void PopUidTracker::CompareOnArrival(UidSet::Value number)
{
    const std::string id = IdOf(number);
    if (id.empty())
        return;
    (void)m_newNow.Insert(id, 0);
    (void)m_compare.Insert(id, 0);
}

bool PopUidTracker::MatchesStored(UidSet::Value number, const MessageIdentity& received)
{
    const std::string id = IdOf(number);
    if (id.empty() || !m_compare.Remove(id))
        return false;
    // Where the IDs are the message numbers, the message may have been stored under another one.
    for (const std::string& under : StoredUnder(id, m_numbersAsIds)) {
        for (const MessageIdentity& identity : Recorded(under)) {
            if (identity.SameContent(received)) {
                MessageIdentity now = identity;
                now.listedSize = received.listedSize != 0 ? received.listedSize : identity.listedSize;
                Decide(id, &now);
                return true;
            }
        }
    }
    Decide(id, nullptr);
    return false;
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

void PopUidTracker::MarkStored(UidSet::Value number, const MessageIdentity& identity)
{
    if (m_numberMode) {
        m_numbersStored.insert(number);
    } else if (auto it = m_idOfNumber.find(number); it != m_idOfNumber.end()) {
        (void)m_storedNow.Insert(it->second, 0);
        if (m_storedSession.size() <= number)
            m_storedSession.resize(number + 1);
        m_storedSession[number] = true;
        // A new ID's identity is recorded at once; one stored before waits for Save, which
        // weighs it against what the ID had (KeepIdentities).
        if (identity == MessageIdentity())
            return;
        if (m_stored.IdentitiesOf(it->second).empty())
            m_stored.AddIdentity(it->second, identity);
        else
            m_identityNow[it->second] = identity;
    }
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
        // Stored in this session, or found by a check in it to be the very message held: not
        // merely taken for it (LeaveOnServer), which is no ground for a deletion.
        const bool held = StoredInSession(e.value) || m_provenNow.Contains(e.id);
        if (held && !m_deletedNow.Contains(e.id))
            numbers.push_back(e.value);
    }
    return numbers;
}
