// The fetching steps of a pull: each new message into a message file and a Message row, then
// (LeaveOnServer off) its DELE.

#include "popfetch/PopSession.h"

#include "mailstore/CMessageFolders.h"
#include "mailstore/CMsg.h"
#include "mailstore/CNamedLogFile.h"
#include "popfetch/MessageFileWriter.h"
#include "popfetch/PopFetcherStrings.h"

#include <string>

using qv::pop::Reply;

PopState PopSession::DoNextMessage()
{
    m_current = m_place == 0 ? m_tracker->FirstNumber() : m_tracker->NextNumber();
    if (m_current == 0)
        return PopState::Quit;
    ++m_place;
    ShowStatus(qv::pop::kStringGetting, static_cast<unsigned>(m_place), static_cast<unsigned>(m_newCount));
    return PopState::Retrieve;
}

PopState PopSession::DoRetrieve()
{
    Reply reply = m_channel.Command("RETR " + std::to_string(m_current));
    if (reply == Reply::Broken)
        return Fail(m_channel.Error());
    if (reply == Reply::Err) {
        m_log.Error(("The server refused to send message " + std::to_string(m_current) + ".").c_str());
        return Fail(qv::pop::kErrorServerRefused);
    }
    m_log.Verbose("RETR command succeeded");
    if (!StoreMessage(static_cast<long>(m_current)))
        return FailStep();
    ++m_stored;
    m_tracker->MarkStored(m_current);
    // Recorded at once: a relay that dies before this session ends must not fetch the message
    // again. A file that cannot be written is reported when the session ends and saves again.
    (void)m_tracker->SaveUncommitted();
    return m_tracker->LeaveOnServer() ? PopState::NextMessage : PopState::Delete;
}

PopState PopSession::DoDelete()
{
    if (!Simple("DELE " + std::to_string(m_current), qv::pop::kErrorServerRefused))
        return FailStep();
    m_tracker->MarkDeleted(m_current);
    return PopState::NextMessage;
}

// The message as the server sends it after the RETR status line, in a new file of "Incoming",
// and its row. Whatever fails, neither a file nor a row is left behind.
bool PopSession::StoreMessage(long n)
{
    qv::msg::RawMessageWriter writer;
    if (!writer.Create(CMessageFolders().GetIncomingFolder())) {
        m_stepError = GetLastError();
        m_log.Error("Cannot create local message file!");
        m_channel.Abandon(); // the message is on its way and cannot be read to its end
        return false;
    }
    m_log.Verbose("Opened the local file");
    if (!m_channel.ReceiveMessage(writer)) {
        m_stepError = m_channel.Error();
        return false; // the writer deletes the file
    }
    if (!writer.Finish()) {
        m_stepError = GetLastError();
        m_log.Error(("Cannot complete the file of message " + std::to_string(n) + ".").c_str());
        return false;
    }
    m_log.Verbose(("Filename: " + writer.Path()).c_str());
    CMsg row;
    if (!row.DBCreate(m_userId, eTypeFetched, writer.Path().c_str(), 0, eStateNew, nullptr)) {
        m_log.Error("Cannot write to database");
        writer.Discard();
        m_stepError = ERROR_CANTWRITE;
        return false;
    }
    return true;
}
