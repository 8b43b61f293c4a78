// The listing steps of a pull: which messages are on the server and what their unique IDs are.

#include "popfetch/PopSession.h"

#include "mailstore/CNamedLogFile.h"
#include "popfetch/MessageIdentity.h"
#include "popfetch/PopUniqueIds.h"

#include <algorithm>
#include <cstdint>
#include <string>

using qv::pop::Reply;

namespace {

std::string Numbered(const char* text, long n)
{
    return std::string(text) + " " + std::to_string(n);
}

// The most messages a mailbox may hold: a UIDL listing of more would pass the listing's limit
// (kMaxListingBytes, at some 64 bytes a line), and the pull keeps a few hundred bytes for each.
// A STAT count beyond it is no mailbox but a broken or hostile server.
constexpr long kMaxServerMessages = static_cast<long>(qv::pop::kMaxListingBytes / 64);

} // namespace

PopState PopSession::DoStat()
{
    if (!SendStat(&m_serverCount))
        return FailStep();
    if (m_serverCount > kMaxServerMessages) {
        m_log.Error((Numbered("The server's STAT reply gives", m_serverCount) +
                     " messages, more than any mailbox holds (" + std::to_string(kMaxServerMessages) +
                     "): its mail is not fetched.")
                        .c_str());
        return Fail(qv::pop::kErrorServerRefused);
    }
    return m_serverCount > 0 ? PopState::List : PopState::PlanFetch;
}

// The sizes of the messages, so that one too large to store is not even retrieved. A server
// that refuses LIST is fetched without them (the size is then checked as the message arrives).
PopState PopSession::DoList()
{
    m_sizes.clear();
    Reply reply = m_channel.Command("LIST");
    if (reply == Reply::Broken)
        return Fail(m_channel.Error());
    if (reply == Reply::Err)
        return PopState::Uidl;
    auto onLine = [this](std::string_view line) {
        long n = 0;
        std::uint64_t size = 0;
        if (qv::pop::ParseListLine(line, &n, &size) && n > 0 && n <= m_serverCount) {
            const auto at = static_cast<std::size_t>(n);
            if (m_sizes.size() <= at)
                m_sizes.resize(std::max(at + 1, std::min(2 * m_sizes.size(), static_cast<std::size_t>(m_serverCount) + 1)));
            if (m_sizes[at] == 0) // a number listed twice keeps its first size
                m_sizes[at] = size;
        }
        return !CancelSeen();
    };
    if (!m_channel.ReadLines(qv::pop::kMaxListingBytes, onLine))
        return Fail(m_channel.Error());
    return PopState::Uidl;
}

// One line of the listing: its ID goes into the tracker. A message listed without a usable ID
// is known by its header's digest instead (TopWalk). Each message number counts once, and an ID
// once: a server that repeats a line, lists a number under two IDs or one ID for two messages
// has each message fetched at most once, and the message whose ID another one has stays on the
// server.
void PopSession::ListedId(std::string_view line)
{
    long n = 0;
    std::string id;
    const bool parsed = qv::pop::ParseUidlLine(line, &n, &id);
    // Whether number n is named for the first time (it is marked named).
    const auto firstTime = [this](long number) {
        const bool named = m_listed[static_cast<std::size_t>(number)];
        m_listed[static_cast<std::size_t>(number)] = true;
        return !named;
    };
    if (n <= 0 || (!parsed && n > m_serverCount)) {
        m_log.Warning("A line of the server's UIDL listing names no message.");
        m_listIncomplete = true;
    } else if (n > m_serverCount) {
        m_log.Warning(Numbered("The server lists a message beyond its count:", n).c_str());
    } else if (!firstTime(n)) {
        m_log.Warning(Numbered("The server lists a message more than once in its UIDL listing (it is fetched once):", n).c_str());
    } else if (parsed && m_tracker->Lists(id)) {
        m_tracker->MarkShared(id);
        m_log.Warning((Numbered("The server lists the unique ID of another message also for message", n) +
                       " (it stays on the server).")
                          .c_str());
    } else if (!parsed || !m_tracker->Add(id, static_cast<UidSet::Value>(n))) {
        m_log.Verbose(Numbered("No usable unique ID in the listing for message", n).c_str());
        m_walk.push_back(n);
    }
}

PopState PopSession::DoUidl()
{
    Reply reply = m_channel.Command("UIDL");
    if (reply == Reply::Broken)
        return Fail(m_channel.Error());
    if (reply == Reply::Err)
        return PopState::TopProbe;
    m_walk.clear();
    m_walkHeaders.clear();
    m_listed.assign(static_cast<std::size_t>(m_serverCount) + 1, false);
    auto onLine = [this](std::string_view line) {
        ListedId(line);
        return !CancelSeen();
    };
    if (!m_channel.ReadLines(qv::pop::kMaxListingBytes, onLine))
        return Fail(m_channel.Error());
    m_walkNext = 0;
    m_walkByMessageId = false;
    return m_walk.empty() ? PopState::PlanFetch : PopState::TopWalk;
}

// Without UIDL: TOP 1 0 tells whether the server can give headers (then message 1's header is
// read at once); a server that can do neither is fetched by number.
PopState PopSession::DoTopProbe()
{
    Reply reply = m_channel.Command("TOP 1 0");
    if (reply == Reply::Broken)
        return Fail(m_channel.Error());
    if (reply == Reply::Err) {
        m_log.Verbose("The server offers neither UIDL nor TOP: every message is new.");
        m_tracker->EnterNumberMode(m_serverCount);
        return PopState::PlanFetch;
    }
    m_walkByMessageId = true;
    m_walkHeaders.clear();
    if (!ReadHeaderId(1))
        return Fail(m_channel.Error());
    m_walk.clear();
    for (long n = 2; n <= m_serverCount; ++n)
        m_walk.push_back(n);
    m_walkNext = 0;
    return PopState::TopWalk;
}

PopState PopSession::DoTopWalk()
{
    if (m_walkNext >= m_walk.size())
        return PopState::PlanFetch;
    long n = m_walk[m_walkNext++];
    Reply reply = m_channel.Command("TOP " + std::to_string(n) + " 0");
    if (reply == Reply::Broken)
        return Fail(m_channel.Error());
    if (reply == Reply::Err) {
        m_log.Warning(Numbered("The server gives no header for message", n).c_str());
        m_listIncomplete = true;
        return PopState::TopWalk;
    }
    return ReadHeaderId(n) ? PopState::TopWalk : Fail(m_channel.Error());
}

bool PopSession::ReadHeaderId(long n)
{
    qv::pop::HeaderIdScanner scanner;
    qv::msg::HeaderDigest header;
    bool read = m_channel.ReadLines(qv::pop::kMaxHeaderBytes, [this, &scanner, &header](std::string_view line) {
        scanner.Line(line);
        header.Line(line);
        return !CancelSeen();
    });
    if (!read)
        return false;
    AddId(n, m_walkByMessageId ? scanner.MessageId() : std::string(), scanner.DigestId());
    if (!scanner.MessageId().empty())
        m_walkHeaders[n] = {header.Value(), header.HasServerFields()};
    return true;
}

// Both IDs come from the message's header.
void PopSession::AddId(long n, const std::string& id, const std::string& fallback)
{
    auto number = static_cast<UidSet::Value>(n);
    if (!id.empty()) {
        if (m_tracker->AddFromHeader(id, number))
            return;
        m_tracker->MarkShared(id);
        m_log.Verbose(Numbered("Another message has the Message-ID of message", n).c_str());
    }
    if (m_tracker->AddFromHeader(fallback, number))
        return;
    // Two messages with the very same header: this one waits for a later pull.
    m_tracker->MarkShared(fallback);
    m_log.Warning(Numbered("Message cannot be told apart from another one and stays on the server:", n).c_str());
    m_listIncomplete = true;
}

std::uint64_t PopSession::ListedSize(UidSet::Value n) const
{
    return n < m_sizes.size() ? m_sizes[n] : 0;
}

// Which of the listed messages whose IDs were stored before are the messages stored: what the
// sizes tell at once, the rest by their headers (CheckStored).
PopState PopSession::DoPlanFetch()
{
    return PlanChecks() ? PopState::CheckStored : StartFetch();
}

bool PopSession::PlanChecks()
{
    m_checks.clear();
    m_checkNext = 0;
    m_checkSent = 0;
    while (m_checks.empty()) {
        const auto judged = m_tracker->Judge([this](UidSet::Value n) { return ListedSize(n); });
        if (judged.empty())
            return false;
        for (const auto& [n, verdict] : judged) {
            auto walked = m_walkHeaders.find(static_cast<long>(n));
            if (walked != m_walkHeaders.end())
                m_tracker->JudgeHeader(n, walked->second.first, ListedSize(n), walked->second.second);
            else if (verdict == PopUidTracker::Verdict::CheckText)
                m_tracker->CompareOnArrival(n);
            else
                m_checks.push_back(n);
        }
    }
    return true;
}

// A message whose header tells it (TOP n 0 shows a Message-ID) is judged by it; one whose header
// does not (it has no Message-ID, or the server refuses TOP) is fetched and judged when it has
// arrived. A server that pipelines has the TOPs sent kChecksAhead at a time.
PopState PopSession::DoCheckStored()
{
    // Enough to fill a round trip, few enough that the commands never wait for room to be sent.
    constexpr std::size_t kChecksAhead = 64;
    if (m_checkNext >= m_checks.size())
        return PlanChecks() ? PopState::CheckStored : StartFetch();
    const std::size_t ahead = m_pipelining ? kChecksAhead : 1;
    while (!m_topRefused && m_checkSent < m_checks.size() && m_checkSent - m_checkNext < ahead) {
        if (!m_channel.Send("TOP " + std::to_string(m_checks[m_checkSent]) + " 0"))
            return Fail(m_channel.Error());
        ++m_checkSent;
    }
    const UidSet::Value n = m_checks[m_checkNext++];
    if (m_checkNext > m_checkSent) {
        m_checkSent = m_checkNext; // refused before its TOP went out
        m_tracker->HeaderUnavailable(n);
        return PopState::CheckStored;
    }
    Reply reply = m_channel.ReadReply();
    if (reply == Reply::Broken)
        return Fail(m_channel.Error());
    if (reply == Reply::Err) {
        m_topRefused = true;
        m_tracker->HeaderUnavailable(n);
        return PopState::CheckStored;
    }
    qv::msg::HeaderDigest header;
    qv::pop::HeaderIdScanner messageId;
    const bool read = m_channel.ReadLines(qv::pop::kMaxHeaderBytes, [this, &header, &messageId](std::string_view line) {
        if (!header.Ended())
            messageId.Line(line);
        header.Line(line);
        return !CancelSeen();
    });
    if (!read && m_channel.Error() == qv::pop::kErrorServerRefused && !CancelSeen()) {
        // A header too long to read: the message itself will tell, in a session that is in step.
        m_tracker->MarkHeaderTooLong(n);
        return PopState::Reconnect;
    }
    if (!read)
        return Fail(m_channel.Error());
    if (messageId.MessageId().empty() && m_tracker->HasRecordedHeader(n, header.Value())) {
        // A header that names no message (no Message-ID) may be another message's to the byte,
        // as mail a program sends again and again is: only the text tells them apart.
        m_tracker->HeaderUnavailable(n);
        return PopState::CheckStored;
    }
    m_tracker->JudgeHeader(n, header.Value(), ListedSize(n), header.HasServerFields(), !messageId.MessageId().empty());
    return PopState::CheckStored;
}

// What this pull does: delete on the server the messages held already (LeaveOnServer off), then
// fetch the new ones.
PopState PopSession::StartFetch()
{
    m_deletes.clear();
    if (!m_tracker->LeaveOnServer())
        m_deletes = m_tracker->StoredOnServer();
    m_deleteNext = 0;
    m_newCount = m_place + m_tracker->Count();
    m_fetchStarted = false;
    m_fetchDone = false;
    return PopState::DeleteStored;
}

// The DELEs of stored messages: those stored by earlier pulls (after the listing), then those
// of each flushed batch.
PopState PopSession::DoDeleteStored()
{
    // A RETR sent ahead is answered first: its message is read before any DELE goes out.
    if (m_channel.Awaiting() != 0)
        return PopState::NextMessage;
    if (m_deleteNext >= m_deletes.size()) {
        m_deletes.clear();
        m_deleteNext = 0;
        return m_fetchDone ? PopState::Quit : PopState::NextMessage;
    }
    UidSet::Value n = m_deletes[m_deleteNext++];
    if (!Simple("DELE " + std::to_string(n), qv::pop::kErrorServerRefused))
        return FailStep();
    m_tracker->MarkDeleted(n);
    return PopState::DeleteStored;
}
