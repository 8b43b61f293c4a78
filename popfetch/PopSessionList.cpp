// The listing steps of a pull: which messages are on the server and what their unique IDs are.

#include "popfetch/PopSession.h"

#include "mailstore/CNamedLogFile.h"
#include "popfetch/PopUniqueIds.h"

#include <string>

using qv::pop::Reply;

namespace {

std::string Numbered(const char* text, long n)
{
    return std::string(text) + " " + std::to_string(n);
}

} // namespace

PopState PopSession::DoStat()
{
    if (!SendStat(&m_serverCount))
        return FailStep();
    return m_serverCount > 0 ? PopState::Uidl : PopState::PlanFetch;
}

// The listing: each line's ID goes into the tracker. A message listed without a usable ID (none,
// or one that another message already has) is known by its header's digest instead (TopWalk).
PopState PopSession::DoUidl()
{
    Reply reply = m_channel.Command("UIDL");
    if (reply == Reply::Broken)
        return Fail(m_channel.Error());
    if (reply == Reply::Err)
        return PopState::TopProbe;
    m_walk.clear();
    auto onLine = [this](std::string_view line) {
        long n = 0;
        std::string id;
        bool parsed = qv::pop::ParseUidlLine(line, &n, &id);
        if (parsed && n > m_serverCount) {
            m_log.Warning(Numbered("The server lists a message beyond its count:", n).c_str());
        } else if (parsed && m_tracker->Add(id, static_cast<UidSet::Value>(n))) {
            // known by its ID
        } else if (n > 0 && n <= m_serverCount) {
            m_log.Verbose(Numbered("No usable unique ID in the listing for message", n).c_str());
            m_walk.push_back(n);
        } else {
            m_log.Warning("A line of the server's UIDL listing names no message.");
            m_listIncomplete = true;
        }
        return true;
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
    bool read = m_channel.ReadLines(qv::pop::kMaxHeaderBytes, [&scanner](std::string_view line) {
        scanner.Line(line);
        return true;
    });
    if (read)
        AddId(n, m_walkByMessageId ? scanner.MessageId() : std::string(), scanner.DigestId());
    return read;
}

void PopSession::AddId(long n, const std::string& id, const std::string& fallback)
{
    auto number = static_cast<UidSet::Value>(n);
    if (!id.empty()) {
        if (m_tracker->Add(id, number))
            return;
        m_log.Verbose(Numbered("Another message has the Message-ID of message", n).c_str());
    }
    if (m_tracker->Add(fallback, number))
        return;
    // Two messages with the very same header: this one waits for a later pull.
    m_log.Warning(Numbered("Message cannot be told apart from another one and stays on the server:", n).c_str());
    m_listIncomplete = true;
}

// What this pull does: delete on the server the messages stored by earlier pulls (LeaveOnServer
// off), then fetch the new ones.
PopState PopSession::DoPlanFetch()
{
    m_deletes.clear();
    if (!m_tracker->LeaveOnServer())
        m_deletes = m_tracker->StoredOnServer();
    m_deleteNext = 0;
    m_newCount = m_tracker->Count();
    m_place = 0;
    return PopState::DeleteStored;
}

PopState PopSession::DoDeleteStored()
{
    if (m_deleteNext >= m_deletes.size())
        return PopState::NextMessage;
    UidSet::Value n = m_deletes[m_deleteNext++];
    if (!Simple("DELE " + std::to_string(n), qv::pop::kErrorServerRefused))
        return FailStep();
    m_tracker->MarkDeleted(n);
    return PopState::DeleteStored;
}
