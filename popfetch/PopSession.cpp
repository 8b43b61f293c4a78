// The pull's state machine, the log-on and log-off steps, and the steps of a connection test.
// The listing steps are in PopSessionList.cpp, the fetching steps in PopSessionFetch.cpp.

#include "popfetch/PopSession.h"

#include "mailstore/CMessageFolders.h"
#include "mailstore/ProductRegistry.h"
#include "mailstore/SecureLogOn.h"
#include "interfaces/IUtility.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CNamedLogFile.h"
#include "mailstore/StoreIdentity.h"
#include "popfetch/IncomingSweep.h"
#include "popfetch/PopFetcherStrings.h"
#include "popfetch/PopUniqueIds.h"
#include "popfetch/ResourceString.h"

#include <chrono>

using qv::pop::Reply;

PopSession::PopSession(const PopSessionOptions& options, const std::atomic<bool>& cancelFlag, IUtility* host,
                       CNamedLogFile& log)
    : m_options(options), m_cancelFlag(cancelFlag), m_host(host), m_log(log), m_channel(m_socket, log)
{
    qv::pop::RegisterPopFetcherStrings();
}

PopSession::~PopSession()
{
    m_socket.Close();
}

namespace {

// The setting "MessageSizeLimit" (a DWORD of the product key, in kilobytes): the largest
// message the fetcher stores. Missing or 0: 256 MB, far above what mail servers accept.
std::size_t ReadMessageSizeLimit()
{
    constexpr std::size_t kDefaultKb = 256 * 1024;
    DWORD kb = 0;
    return (qv::ReadProductDword("MessageSizeLimit", &kb) && kb != 0 ? kb : kDefaultKb) * std::size_t{1024};
}

// How long the pull of one account may take: "PullTimeLimit" (a DWORD of the product key, in
// seconds) when it is set; else as long as the largest message the fetcher stores takes at
// 1 Mbit/s (128 KB a second, a slow line that works), plus 5 minutes for the log-on, the listings
// and the checks: 2,348 seconds (39 minutes) with the default size limit of 256 MB. A server that
// sends a byte now and then cannot hold the mail check for hours.
DWORD ReadPullTimeLimit()
{
    constexpr std::size_t kHonestBytesPerSecond = 128 * 1024;
    constexpr DWORD kListingSeconds = 300;
    DWORD seconds = 0;
    if (qv::ReadProductDword("PullTimeLimit", &seconds) && seconds != 0)
        return seconds;
    return kListingSeconds + static_cast<DWORD>(ReadMessageSizeLimit() / kHonestBytesPerSecond);
}

// A line of a CAPA listing names the capability, perhaps followed by its arguments.
bool IsCapability(std::string_view line, std::string_view word)
{
    return qv::pop::StartsWithNoCase(line, word) && (line.size() == word.size() || line[word.size()] == ' ');
}

} // namespace

DWORD PopSession::Pull(const char* server, const char* user, const char* password, long userId, long* storedCount)
{
    m_serverArg = server;
    m_userArg = user;
    m_password = password;
    m_userId = userId;
    m_channel.SetSecret(password);
    const DWORD limit = ReadPullTimeLimit();
    m_socket.SetDeadline(std::chrono::steady_clock::now() + std::chrono::seconds(limit), limit);
    m_socket.SetIdleHook(
        [this] {
            if (m_batch && !m_batch->Empty() && !FlushBatch() && m_flushError == 0)
                m_flushError = m_stepError ? m_stepError : static_cast<DWORD>(ERROR_CANTWRITE);
        },
        m_options.idleFlushMs);
    m_log.Verbose("Inside GetMessages method");
    ShowStatus(qv::pop::kStringLoggingOn);
    PopState state = PopState::Connect;
    while (state != PopState::Done)
        state = Step(state);
    m_socket.Close();
    LogSpaceLacking();
    if (storedCount)
        *storedCount = m_stored;
    return m_error;
}

PopState PopSession::Step(PopState state)
{
    // A cancel is seen between steps; QUIT is still sent so that the server keeps its word on
    // the DELEs of the messages already stored.
    if (state != PopState::Quit && state != PopState::Done && CancelSeen())
        return Fail(ERROR_CANCELLED, state == PopState::Connect ? PopState::Done : PopState::Quit);
    switch (state) {
    case PopState::Connect: return DoConnect();
    case PopState::Hello: return DoHello();
    case PopState::StartTls: return DoStartTls();
    case PopState::User: return DoUser();
    case PopState::Pass: return DoPass();
    case PopState::Capa: return DoCapa();
    case PopState::OpenIds: return DoOpenIds();
    case PopState::Stat: return DoStat();
    case PopState::List: return DoList();
    case PopState::Uidl: return DoUidl();
    case PopState::TopProbe: return DoTopProbe();
    case PopState::TopWalk: return DoTopWalk();
    case PopState::PlanFetch: return DoPlanFetch();
    case PopState::CheckStored: return DoCheckStored();
    case PopState::DeleteStored: return DoDeleteStored();
    case PopState::NextMessage: return DoNextMessage();
    case PopState::Retrieve: return DoRetrieve();
    case PopState::Flush: return DoFlush();
    case PopState::Reconnect: return DoReconnect();
    case PopState::Quit: return DoQuit();
    case PopState::Done: break;
    }
    return PopState::Done;
}

bool PopSession::CancelSeen()
{
    if (!m_cancelled && (m_cancelFlag.load() || m_channel.Cancelled())) {
        m_cancelled = true;
        ShowStatus(qv::pop::kStringCancelling);
    }
    return m_cancelled;
}

PopState PopSession::Fail(DWORD error, PopState next)
{
    if (m_error == 0)
        m_error = CancelSeen() ? static_cast<DWORD>(ERROR_CANCELLED) : error;
    return next;
}

void PopSession::ShowStatus(unsigned id, unsigned place, unsigned count)
{
    if (!m_host)
        return;
    ResourceString text;
    if (!text.LoadString(id))
        return;
    if (id == qv::pop::kStringGetting) {
        ResourceString format(text);
        if (!text.Format(format, place, count))
            return;
    }
    if (!text.IsEmpty())
        m_host->SetStatus(text);
}

// ---- Primitive steps (also the connection test's) ----------------------------------------------

bool PopSession::Open(const char* server)
{
    // The log names the server of every connection, the connection test's too.
    m_channel.SetServerName(server ? server : "");
    if (!m_channel.Connect(server, m_options.port, m_options.timeoutMs)) {
        m_stepError = m_channel.Error();
        return false;
    }
    Reply reply = m_channel.ReadGreeting();
    if (reply != Reply::Ok) {
        m_stepError = reply == Reply::Broken ? m_channel.Error() : qv::pop::kErrorServerRefused;
        return false;
    }
    m_server = server;
    return true;
}

bool PopSession::Simple(const std::string& command, DWORD refusedError)
{
    Reply reply = m_channel.Command(command);
    if (reply == Reply::Ok)
        return true;
    m_stepError = reply == Reply::Broken ? m_channel.Error() : refusedError;
    return false;
}

bool PopSession::AskCapabilities()
{
    m_offersStls = false;
    m_pipelining = false;
    const Reply reply = m_channel.Command("CAPA");
    if (reply == Reply::Err)
        return true;
    if (reply == Reply::Ok && m_channel.ReadLines(qv::pop::kMaxStatusLine * 16, [this](std::string_view line) {
            m_offersStls = m_offersStls || IsCapability(line, "STLS");
            m_pipelining = m_pipelining || IsCapability(line, "PIPELINING");
            return true;
        }))
        return true;
    m_stepError = m_channel.Error();
    return false;
}

bool PopSession::StartTls()
{
    if (m_channel.StartTls(m_server))
        return true;
    m_stepError = m_channel.Error();
    return false;
}

void PopSession::WarnClear()
{
    if (m_toldClear)
        return;
    m_toldClear = true;
    m_log.Warning(("The mail server " + qv::pop::PopChannel::LoggableText(m_server, m_password) +
                   " does not offer STLS: the password goes over the network unencrypted.")
                      .c_str());
}

bool PopSession::MayLogOnInClear()
{
    if (!qv::HasLoggedOnSecurely(m_server.c_str(), m_userArg)) {
        WarnClear();
        return true;
    }
    m_channel.RefuseClearLogOn();
    m_stepError = m_channel.Error();
    return false;
}

bool PopSession::MakeSecure(const char* user)
{
    m_userArg = user ? user : "";
    if (!AskCapabilities())
        return false;
    if (!m_offersStls)
        return MayLogOnInClear();
    // The capabilities are asked again over TLS: what came in the clear may have been forged.
    return StartTls() && AskCapabilities();
}

bool PopSession::SendUser(const char* user)
{
    return Simple(std::string("USER ") + user, ERROR_NO_SUCH_USER);
}

bool PopSession::SendPass(const char* password)
{
    m_channel.SetSecret(password);
    if (!Simple(std::string("PASS ") + password, ERROR_INVALID_PASSWORD))
        return false;
    // From now on this account's password goes to this server over TLS only.
    if (m_channel.Secure())
        (void)qv::RememberSecureLogOn(m_server.c_str(), m_userArg);
    return true;
}

bool PopSession::SendStat(long* count)
{
    if (!Simple("STAT", qv::pop::kErrorServerRefused))
        return false;
    if (qv::pop::ParseStatReply(m_channel.StatusLine(), count))
        return true;
    m_log.Error("The server's STAT reply gives no message count.");
    m_stepError = qv::pop::kErrorServerRefused;
    return false;
}

bool PopSession::SendQuit()
{
    return Simple("QUIT", qv::pop::kErrorServerRefused);
}

// ---- Log-on and log-off ------------------------------------------------------------------------

PopState PopSession::DoConnect()
{
    if (Open(m_serverArg))
        return PopState::Hello;
    // Nothing to say good-bye to: no connection, or a server that did not want one. A pull that
    // logs on again still stores what it has and records its IDs.
    return FailStep(m_tracker ? PopState::Quit : PopState::Done);
}

// CAPA before the log-on, and again once the connection is encrypted (RFC 2595 has the client
// forget what it learnt in the clear).
PopState PopSession::DoHello()
{
    if (!AskCapabilities())
        return FailStep();
    if (m_channel.Secure())
        return PopState::User;
    if (m_offersStls)
        return PopState::StartTls;
    return MayLogOnInClear() ? PopState::User : FailStep(m_tracker ? PopState::Quit : PopState::Done);
}

// A connection that could not be made secure carries nothing more.
PopState PopSession::DoStartTls()
{
    return StartTls() ? PopState::Hello : FailStep(m_tracker ? PopState::Quit : PopState::Done);
}

PopState PopSession::DoUser()
{
    return SendUser(m_userArg) ? PopState::Pass : FailStep();
}

PopState PopSession::DoPass()
{
    if (!SendPass(m_password))
        return FailStep();
    m_user = m_userArg;
    return PopState::Capa;
}

// Whether the server takes commands before it has answered the earlier ones. A server that
// does not know CAPA is asked one command at a time.
PopState PopSession::DoCapa()
{
    return AskCapabilities() ? PopState::OpenIds : FailStep();
}

PopState PopSession::DoOpenIds()
{
    if (m_tracker)
        return PopState::Stat; // logged on again in the same pull
    m_db = std::make_unique<CDBConnection>();
    if (!m_db->IsConnected()) {
        m_log.Error("Cannot write to database");
        return Fail(ERROR_CANTWRITE);
    }
    m_store = StoreIdentity(*m_db);
    // The lines of this store in a journal left by a pull that did not end (a crash): its IDs
    // count where their rows exist. Those of other stores wait for a start on their store.
    if (!m_store.empty() && m_journal.Holds(m_store)) {
        std::set<std::string> names;
        DWORD rc = qv::pop::ReadRowFileNames(*m_db, &names) ? ERROR_SUCCESS : static_cast<DWORD>(ERROR_CANTREAD);
        UidJournal::Resolution resolution;
        if (rc == ERROR_SUCCESS)
            rc = m_journal.Resolve(
                m_store, [&names](std::string_view name) { return names.count(std::string(name)) != 0; }, &resolution);
        if (rc != ERROR_SUCCESS) {
            m_log.Error("Cannot read the unique IDs of the stored messages (UidList.jnl).");
            return Fail(rc);
        }
    }
    m_tracker = std::make_unique<PopUidTracker>();
    if (!m_tracker->Open(m_server, m_user)) {
        DWORD error = GetLastError() ? GetLastError() : static_cast<DWORD>(ERROR_CANTREAD);
        m_log.Error("Cannot read the unique IDs of the stored messages (UidList.dat).");
        return Fail(error);
    }
    m_sizeLimit = ReadMessageSizeLimit();
    m_batch = std::make_unique<PopStoreBatch>(CMessageFolders().GetIncomingFolder());
    return PopState::Stat;
}

// Stores what arrived whole, then QUIT whenever the server can still hear it, then the stored
// messages' IDs: all of this pull's DELEs took effect only when QUIT was accepted.
PopState PopSession::DoQuit()
{
    if (m_flushError != 0)
        Fail(m_flushError);
    if (m_batch && !m_batch->Empty() && !FlushBatch())
        Fail(m_stepError);
    // A RETR sent ahead whose message was never read: QUIT's reply cannot be told apart, so the
    // connection is just closed (the server then deletes nothing; a later pull does).
    if (m_channel.Awaiting() != 0)
        m_channel.Abandon();
    bool quitAccepted = false;
    if (m_channel.InStep()) {
        if (m_error == 0 && !m_cancelled)
            ShowStatus(qv::pop::kStringLoggingOff);
        quitAccepted = SendQuit();
        if (!quitAccepted)
            Fail(m_stepError, PopState::Done);
    }
    if (m_tracker && m_tracker->HasServerList()) {
        bool saved = quitAccepted && !m_listIncomplete ? m_tracker->Save() : m_tracker->SaveUncommitted();
        if (!saved) {
            DWORD error = GetLastError() ? GetLastError() : static_cast<DWORD>(ERROR_CANTWRITE);
            m_log.Error("Cannot save the unique IDs of the stored messages (UidList.dat).");
            Fail(error, PopState::Done);
        } else if (m_journal.Remove(m_store) != ERROR_SUCCESS) {
            // Its IDs are in "UidList.dat" already; resolving it again later adds nothing new.
            m_log.Warning("Cannot remove the journal of unique IDs (UidList.jnl).");
        }
    }
    return PopState::Done;
}
