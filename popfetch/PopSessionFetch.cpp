// The fetching steps of a pull: each new message into the batch, the batch's flush, the DELEs of
// stored messages (LeaveOnServer off), and the messages too large to store.

#include "popfetch/PopSession.h"

#include "mailstore/CMessageFolders.h"
#include "mailstore/CNamedLogFile.h"
#include "popfetch/MessageFileWriter.h"
#include "popfetch/NewMessageFile.h"
#include "popfetch/PopFetcherStrings.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

using qv::pop::Reply;

namespace {

// Room the disk keeps beside the stored messages and their parse: for the database and the log.
constexpr std::uint64_t kDiskReserve = 16u << 20;
// Log-ons again in one pull after messages that turned out too large while they arrived.
constexpr int kMaxReconnects = 8;
// A temporary file name in "Incoming"; the start-up sweep removes any a crash leaves.
constexpr qv::msg::FileNameForm kPartName{"", ".part"};

std::string Number(UidSet::Value n)
{
    return std::to_string(n);
}

} // namespace

UidSet::Value PopSession::TakeNextNumber()
{
    if (m_peeked) {
        m_peeked = false;
        return m_next;
    }
    const UidSet::Value n = m_fetchStarted ? m_tracker->NextNumber() : m_tracker->FirstNumber();
    m_fetchStarted = true;
    return n;
}

// While the current message arrives, the server may prepare the next one: its RETR goes out
// now when the server pipelines, no DELE waits, and the message is not known to be too large.
bool PopSession::SendRetrAhead(std::size_t limit)
{
    if (!m_pipelining || m_deletes.size() > m_deleteNext)
        return true;
    m_next = TakeNextNumber();
    m_peeked = true;
    if (m_next == 0 || ListedSize(m_next) > limit)
        return true;
    if (!m_channel.Send("RETR " + Number(m_next)))
        return false;
    m_sentAhead = m_next;
    return true;
}

PopState PopSession::DoNextMessage()
{
    m_current = TakeNextNumber();
    if (m_current == 0) {
        m_fetchDone = true;
        return PopState::Flush;
    }
    ++m_place;
    ShowStatus(qv::pop::kStringGetting, static_cast<unsigned>(m_place), static_cast<unsigned>(m_newCount));
    return PopState::Retrieve;
}

// A message is fetched only when it can be parsed too: the parser writes its decoded parts, about
// its size again, beside it; and the messages this pull fetched before it are still to be parsed.
std::size_t PopSession::SizeLimit(std::string* why, bool* byDisk) const
{
    const std::uint64_t free = qv::msg::FreeDiskBytes(CMessageFolders().GetIncomingFolder());
    const std::uint64_t taken = kDiskReserve + m_fetchedBytes;
    const std::uint64_t room = free > taken ? (free - taken) / 2 : 0;
    *byDisk = room < m_sizeLimit;
    if (*byDisk) {
        *why = "the disk has " + std::to_string(free >> 20) + " MB free; Quorvex keeps " +
               std::to_string(kDiskReserve >> 20) + " MB free and needs twice the message's size beyond that";
        return static_cast<std::size_t>(room);
    }
    *why = "the limit is " + std::to_string(m_sizeLimit / 1024) + " KB (setting MessageSizeLimit)";
    return m_sizeLimit;
}

void PopSession::LogTooLarge(UidSet::Value n, std::uint64_t size, const std::string& why, bool atLeast, bool byDisk)
{
    // What the disk lacks for it: room for the message and its parse beside the reserve and the
    // parse of the messages fetched before it. A message that turned out too large as it arrived
    // has a size nobody knows: it lacks more room, how much cannot be told.
    if (byDisk && atLeast) {
        m_shortOfUnknown = true;
    } else if (byDisk) {
        const std::uint64_t free = qv::msg::FreeDiskBytes(CMessageFolders().GetIncomingFolder());
        const std::uint64_t needed = kDiskReserve + m_fetchedBytes + 2 * size;
        m_bytesShort = std::max(m_bytesShort, std::max<std::uint64_t>(needed > free ? needed - free : 0, 1));
    }
    std::string key = m_tracker->IdOf(n);
    if (key.empty())
        key.append(1, '#').append(Number(n));
    if (!m_toldTooLarge.insert(key).second)
        return;
    // What the user must know first: a log line keeps 170 characters.
    const std::string what =
        size == 0 ? std::string() : (atLeast ? " (more than " : " (") + std::to_string(size) + " bytes)";
    m_log.Warning(("Message " + Number(n) + what + " stays on the server, too large to store: " + why + ".").c_str());
}

// Once per pull that left mail on the server for want of disk space: what to do about it.
void PopSession::LogSpaceLacking()
{
    if (m_bytesShort == 0) {
        if (m_shortOfUnknown)
            m_log.Warning(("To have the mail that stays on the server fetched, make more room free on the disk of " +
                           CMessageFolders().GetMessagesFolder() + ".")
                              .c_str());
        return;
    }
    m_log.Warning(("To have the mail that stays on the server fetched, make at least " +
                   std::to_string((m_bytesShort + (1u << 20) - 1) >> 20) + " MB (" + std::to_string(m_bytesShort) +
                   " bytes) more free on the disk of " + CMessageFolders().GetMessagesFolder() + ".")
                      .c_str());
}

PopState PopSession::DoRetrieve()
{
    std::string why;
    bool byDisk = false;
    const std::size_t limit = SizeLimit(&why, &byDisk);
    const bool sent = m_sentAhead == m_current; // its reply is on its way: it must be read
    m_sentAhead = 0;
    const std::uint64_t listed = ListedSize(m_current);
    if (!sent && listed > limit) {
        LogTooLarge(m_current, listed, why, false, byDisk);
        m_tracker->MarkSkipped(m_current);
        return PopState::NextMessage;
    }
    if (!sent && !m_channel.Send("RETR " + Number(m_current)))
        return Fail(m_channel.Error());
    Reply reply = m_channel.ReadReply();
    if (reply == Reply::Broken)
        return Fail(m_channel.Error());
    if (reply == Reply::Err) {
        m_log.Error(("The server refused to send message " + Number(m_current) + ".").c_str());
        return Fail(qv::pop::kErrorServerRefused);
    }
    if (!SendRetrAhead(limit))
        return Fail(m_channel.Error());
    // One look at the setting per message, not one per line (each costs a registry read).
    const bool verbose = m_log.IsLevelEnabled(1);
    if (verbose)
        m_log.Verbose("RETR command succeeded");
    const Received received = ReceiveMessage(m_current, limit, verbose);
    if (m_flushError != 0) // a flush while the server kept us waiting
        return Fail(std::exchange(m_flushError, 0));
    if (received == Received::Failed)
        return FailStep();
    if (received == Received::TooLarge) {
        LogTooLarge(m_current, limit, why, true, byDisk);
        m_tracker->MarkSkipped(m_current);
        return PopState::Reconnect;
    }
    if (m_batch->Count() >= m_options.batchMessages || m_batch->Bytes() >= m_options.batchBytes ||
        m_batch->Age() >= std::chrono::milliseconds(m_options.batchAgeMs))
        return PopState::Flush;
    return m_deletes.size() > m_deleteNext ? PopState::DeleteStored : PopState::NextMessage;
}

// The message as the server sends it after the RETR status line, in a new file of "Incoming"
// under a temporary name, added to the batch. A message that does not arrive whole leaves no
// file.
PopSession::Received PopSession::ReceiveMessage(UidSet::Value n, std::size_t maxBytes, bool verbose)
{
    qv::msg::RawMessageWriter writer;
    if (!writer.Create(CMessageFolders().GetIncomingFolder(), kPartName)) {
        m_stepError = GetLastError();
        m_log.Error("Cannot create local message file!");
        m_channel.Abandon(); // the message is on its way and cannot be read to its end
        return Received::Failed;
    }
    if (verbose)
        m_log.Verbose("Opened the local file");
    if (!m_channel.ReceiveMessage(writer, maxBytes, verbose)) {
        m_stepError = m_channel.Error();
        return m_channel.TooLarge() ? Received::TooLarge : Received::Failed; // the writer deletes the file
    }
    const qv::msg::MessageIdentity identity = writer.Identity(ListedSize(n));
    if (m_tracker->MatchesStored(n, identity)) {
        // Listed under an ID stored before, and the very message stored then: not stored twice,
        // and deleted on the server like any message held.
        m_log.Verbose(("Message " + Number(n) + " is one stored before.").c_str());
        writer.Discard();
        if (!m_tracker->LeaveOnServer())
            m_deletes.push_back(n);
        return Received::Whole;
    }
    // Synced with the rest of its batch when the batch is flushed.
    if (!writer.Close()) {
        m_stepError = GetLastError();
        m_log.Error(("Cannot complete the file of message " + Number(n) + ".").c_str());
        return Received::Failed;
    }
    m_batch->Add({n, m_tracker->IdOf(n), writer.Path(), writer.Size(), identity});
    m_fetchedBytes += writer.Size();
    writer.Release();
    return Received::Whole;
}

bool PopSession::FlushBatch()
{
    std::vector<PopStoreBatch::Pending> stored;
    const DWORD rc = m_batch->Flush(*m_db, m_journal, m_store, m_server, m_user, m_userId, m_log, &stored);
    for (const PopStoreBatch::Pending& message : stored) {
        ++m_stored;
        m_tracker->MarkStored(message.number, message.identity);
        if (!m_tracker->LeaveOnServer())
            m_deletes.push_back(message.number);
    }
    if (rc == ERROR_SUCCESS)
        return true;
    m_stepError = rc;
    return false;
}

PopState PopSession::DoFlush()
{
    if (!FlushBatch())
        return FailStep();
    return PopState::DeleteStored;
}

// The connection was given up in the middle of a message too large to store (or of a header too
// long to read): the complete messages are stored, and the pull logs on again and goes on with
// the next message. The server may have carried out the DELEs of the connection given up, and
// another program may have changed the mailbox meanwhile: the new session judges the messages
// anew (PopUidTracker::NewSession), and deletes only what it finds the relay holds.
PopState PopSession::DoReconnect()
{
    if (!FlushBatch())
        return FailStep();
    if (++m_reconnects > kMaxReconnects) {
        m_log.Error("The server sent too many messages too large to store; the rest waits for the next check.");
        return Fail(qv::pop::kErrorMessageTooLarge);
    }
    m_log.Event("Logging on again to go on with the next message.");
    m_socket.Close();
    m_tracker->NewSession();
    m_peeked = false;
    m_sentAhead = 0;
    m_sizes.clear();
    m_deletes.clear();
    m_deleteNext = 0;
    m_fetchStarted = false;
    m_listIncomplete = false;
    return PopState::Connect;
}
