#pragma once
// PopSession: one POP3 conversation with the mail server of an account.
//
// A pull is an explicit state machine (PopState): each state sends at most one command, reads
// its reply and names the next state. Its course:
//
//   Connect -> Hello (-> StartTls -> Hello) -> User -> Pass -> Capa -> OpenIds -> Stat -> List
//
//   List -> Uidl -----(-> TopWalk)-> PlanFetch -> CheckStored
//       \-> TopProbe -> TopWalk -----/                 |
//                                                      v
//   Done <- Quit <- Flush (none left) <- NextMessage <-> Retrieve (-> Flush) <--> DeleteStored
//
// - The password never goes out before the server was asked what it offers (CAPA, RFC 2449).
//   A server that offers STLS (RFC 2595) gets it, and the rest of the session, the password
//   included, goes over TLS, with the server's certificate verified for the account's server
//   name. A server that offered STLS and then fails the upgrade or the verification is sent
//   nothing more: the pull fails with an Error that names the server and the reason, and never
//   falls back to the clear. A server that offers no STLS is logged on in the clear, with one
//   Warning per pull, unless it carried this account's log-on over TLS before (remembered in
//   mailstore/SecureLogOn.h once PASS was accepted over TLS): then it may be a man in the middle
//   that removed STLS, and the pull fails with kErrorSecureLogOnWithdrawn before the user name
//   and the password go out.
// - The unique IDs of the messages already stored come from PopUidTracker, with what identifies
//   each message stored under them. A listed message whose ID is stored is not fetched again
//   when it is the message stored; servers reuse IDs, so that is judged first (PlanFetch: the
//   sizes LIST gave; CheckStored: its header, TOP n 0; or, where the server cannot show it or
//   the ID comes from the header itself, the whole message once it has arrived). With
//   LeaveOnServer off, the stored messages still on the server are deleted there (DeleteStored),
//   and every new one is deleted once it is stored: the relay never deletes a message whose
//   content it does not hold.
// - Messages are stored in batches (PopStoreBatch): each arrives whole into a file of its own
//   under a temporary name; a flush then makes the batch's files, their unique IDs (the journal
//   UidJournal) and their Message rows (one database transaction) durable at once. A message
//   counts as stored, and may be deleted on the server, only after its batch was flushed. A
//   batch is flushed when it is full, when it has waited a few seconds, when the messages run
//   out, when the pull ends in any way, and whenever the server keeps the fetcher waiting (the
//   idle hook of PopSocket), so a slow server costs no progress.
// - A message larger than the size limit ("MessageSizeLimit", or what the free disk space
//   allows: room for the message and its parse, beside 16 MB and the parse of the messages
//   fetched before it) is not stored and stays on the server: known from LIST, it is not
//   retrieved; found out while it arrives, its connection is given up and the pull logs on again
//   and goes on with the next message. It is logged once per pull, and for want of disk space
//   the pull's end says how much more must be free. Such a message is no failure of the pull (the other messages are
//   fetched, now and at every check): BytesShort() tells how much the disk lacked, so that the
//   user hears of it.
// - A listing that names a message number twice, or one unique ID for two messages, gets each
//   message fetched at most once; the server's fault is logged.
// - A server that offers PIPELINING (RFC 2449, asked with CAPA) is sent the RETR of the next
//   message while the current one arrives, so that it prepares the next one meanwhile, and the
//   TOPs of the checks of stored messages many at a time, so that they cost a round trip per
//   batch, not one per message. Only a RETR or a TOP is sent ahead, and only while no DELE waits;
//   a DELE or QUIT goes out only once every reply sent for has been read.
// - Whatever ends the pull (success, failure or cancel), the complete messages received are
//   stored, and QUIT is sent while the connection is in step, so the server carries out the
//   DELEs of stored messages; RSET is never sent. The stored messages' IDs then go to
//   "UidList.dat" in one rewrite: Save after an accepted QUIT, SaveUncommitted otherwise.
// - The pull has a time limit of its own ("PullTimeLimit", else long enough for a message of the
//   size limit at a slow line's rate: ReadPullTimeLimit), however slowly its server sends: once
//   it has passed, the connection is given up and the pull fails with an Error that names the
//   server (WSAETIMEDOUT); what was stored stays stored, and the other accounts go on.
// - A cancel (the module's cancel flag, read before each step, or Cancel from another thread,
//   which also ends a waiting socket call) ends the pull with ERROR_CANCELLED.
//
// Every failure has an error code: the Winsock error, the file error, a WinInet certificate or
// secure-channel error (TlsClient) when the connection could not be made secure,
// ERROR_NO_SUCH_USER (USER refused), ERROR_INVALID_PASSWORD (PASS refused), ERROR_CANCELLED,
// kErrorServerRefused (a refused or malformed reply), ERROR_CANTWRITE (the Message rows),
// kErrorMessageTooLarge (a server that sent too many messages beyond the limit).

#include "popfetch/PopChannel.h"
#include "popfetch/PopStoreBatch.h"
#include "popfetch/PopUidTracker.h"
#include "popfetch/SocketPortsSettings.h"
#include "popfetch/UidJournal.h"
#include "popfetch/WinsockSocket.h"

#include "platform/wintypes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDBConnection;
class CNamedLogFile;
struct IUtility;

// How a session reaches the mail server.
struct PopSessionOptions {
    // Every connect, send and receive waits at most this long.
    static constexpr DWORD kDefaultTimeoutMs = 60000;

    WORD port = static_cast<WORD>(PopFetcherPorts::kMailServerPort);
    DWORD timeoutMs = kDefaultTimeoutMs;
    // A batch is flushed once it holds this many messages or bytes; when the server has kept
    // the fetcher waiting this long while messages wait in the batch; and once its first message
    // has waited batchAgeMs, so that a relay that is ended often (a laptop suspended, a session
    // logged out) still stores what a slow server sent before the end came.
    std::size_t batchMessages = 1000;
    std::size_t batchBytes = 64u << 20;
    DWORD idleFlushMs = 200;
    DWORD batchAgeMs = 2000;
};

enum class PopState {
    Connect,
    Hello,
    StartTls,
    User,
    Pass,
    Capa,
    OpenIds,
    Stat,
    List,
    Uidl,
    TopProbe,
    TopWalk,
    PlanFetch,
    CheckStored,
    DeleteStored,
    NextMessage,
    Retrieve,
    Flush,
    Reconnect,
    Quit,
    Done,
};

class PopSession {
public:
    // cancelFlag: the module's flag, read before each step. host (may be null): status texts.
    PopSession(const PopSessionOptions& options, const std::atomic<bool>& cancelFlag, IUtility* host,
               CNamedLogFile& log);
    ~PopSession();
    PopSession(const PopSession&) = delete;
    PopSession& operator=(const PopSession&) = delete;

    // One pull for the account; stores each new message for userId. Answers the error code (0:
    // success). *storedCount: the number of messages stored, also when the pull failed.
    DWORD Pull(const char* server, const char* user, const char* password, long userId, long* storedCount);

    // The steps of a connection test; each false with Error() set.
    bool Open(const char* server);
    // After Open: CAPA and, where the server offers STLS, the upgrade (and CAPA again); else the
    // Warning that the password goes in the clear, or, for a user whose log-on this server
    // carried over TLS before, the refusal (false).
    bool MakeSecure(const char* user);
    bool SendUser(const char* user);
    bool SendPass(const char* password);
    bool SendStat(long* count);
    bool SendQuit();

    // From any thread: ends a waiting socket call at once; the session then ends.
    void Cancel() { m_channel.Cancel(); }
    DWORD Error() const { return m_error; }
    // After a pull: the most disk space that a message left on the server for want of it lacked
    // (0: none was; 1 when only messages whose size is not known were).
    std::uint64_t BytesShort() const { return m_bytesShort != 0 ? m_bytesShort : (m_shortOfUnknown ? 1 : 0); }
    // Why the connection could not be made secure, as the log says it ("" when it was not that).
    const std::string& SecurityFailure() const { return m_channel.SecurityFailure(); }

private:
    // One step of the state machine; answers the next state.
    PopState Step(PopState state);
    PopState DoConnect();
    PopState DoHello();
    PopState DoStartTls();
    PopState DoUser();
    PopState DoPass();
    PopState DoCapa();
    PopState DoOpenIds();
    PopState DoStat();
    PopState DoList();
    PopState DoUidl();
    PopState DoTopProbe();
    PopState DoTopWalk();
    PopState DoDeleteStored();
    PopState DoNextMessage();
    PopState DoRetrieve();
    PopState DoFlush();
    PopState DoReconnect();
    PopState DoQuit();

    PopState DoPlanFetch();
    PopState DoCheckStored();
    // The next checks of listed messages under stored IDs that need a header (TOP n 0); those to
    // be compared when they have arrived are marked so at once. False when none is left.
    bool PlanChecks();
    // The DELEs of the messages held, and the count of the new ones: the fetch starts.
    PopState StartFetch();
    // The size LIST gave for message n (0: none).
    std::uint64_t ListedSize(UidSet::Value n) const;

    // One line of the UIDL listing.
    void ListedId(std::string_view line);
    // Reads the header of message n (after a TOP that was accepted) and adds its ID.
    bool ReadHeaderId(long n);
    void AddId(long n, const std::string& id, const std::string& fallback);

    // How a message's retrieval ended.
    enum class Received { Whole, TooLarge, Failed };
    // The rest of the RETR reply of message n into a new file of the batch.
    Received ReceiveMessage(UidSet::Value n, std::size_t maxBytes, bool verbose);
    // The next message's number, and the RETR sent ahead for it (pipelining).
    UidSet::Value TakeNextNumber();
    bool SendRetrAhead(std::size_t limit);
    // The most a message may have now: the setting, and what the free disk space allows
    // (*byDisk: the disk space is the tighter limit).
    std::size_t SizeLimit(std::string* why, bool* byDisk) const;
    // Logs (once per pull) that message n stays on the server; size 0 when not known. byDisk:
    // for want of disk space (the log says how much more must be free; BytesShort()).
    void LogTooLarge(UidSet::Value n, std::uint64_t size, const std::string& why, bool atLeast, bool byDisk);
    // Once the pull has ended: how much more disk space the mail it left on the server lacks.
    void LogSpaceLacking();
    // Makes the batch durable (PopStoreBatch::Flush); the stored messages are marked and, with
    // LeaveOnServer off, queued for DELE. False with m_stepError set (nothing of it is stored).
    bool FlushBatch();
    // A command whose refusal has an error code of its own; false with m_stepError set.
    bool Simple(const std::string& command, DWORD refusedError);
    // CAPA: what the server offers (STLS, PIPELINING); a server that refuses CAPA offers neither.
    // False with m_stepError set when no reply could be read.
    bool AskCapabilities();
    // STLS and the handshake; false with m_stepError set.
    bool StartTls();
    // The Warning (once per pull) that the password goes in the clear to a server that offers
    // no STLS.
    void WarnClear();
    // For a connection that stays in the clear: true, with the Warning, unless the server
    // carried this account's log-on over TLS before; then false with m_stepError set, and
    // nothing more goes to the server.
    bool MayLogOnInClear();

    bool CancelSeen();
    // Records a failure (the first one counts); a failure during a cancel is the cancel.
    PopState Fail(DWORD error, PopState next = PopState::Quit);
    PopState FailStep(PopState next = PopState::Quit) { return Fail(m_stepError, next); }
    void ShowStatus(unsigned id, unsigned place = 0, unsigned count = 0);

    PopSessionOptions m_options;
    const std::atomic<bool>& m_cancelFlag;
    IUtility* m_host;
    CNamedLogFile& m_log;
    qv::pop::PopSocket m_socket;
    qv::pop::PopChannel m_channel;

    // The pull's account, as given (the test's user name, from MakeSecure on).
    const char* m_serverArg = "";
    const char* m_userArg = "";
    const char* m_password = "";
    long m_userId = 0;

    std::string m_server; // kept once the greeting was accepted
    std::string m_user;   // kept once PASS was accepted
    DWORD m_error = 0;     // the pull's first failure
    DWORD m_stepError = 0; // the failure of the last primitive step
    bool m_cancelled = false;

    std::unique_ptr<CDBConnection> m_db; // the pull's one database connection
    std::string m_store;                 // which store it reached (StoreIdentity)
    std::unique_ptr<PopUidTracker> m_tracker;
    UidJournal m_journal;
    std::unique_ptr<PopStoreBatch> m_batch;
    std::size_t m_sizeLimit = 0;     // the setting, in bytes
    std::uint64_t m_fetchedBytes = 0; // of the messages this pull fetched (still to be parsed)
    long m_serverCount = 0;          // STAT
    // LIST, by message number (0: not listed; none when the server refused it). Indexed, not a
    // map: a mailbox of many messages costs 8 bytes a message here, not a tree node.
    std::vector<std::uint64_t> m_sizes;
    bool m_listIncomplete = false;   // some message on the server has no ID this time
    std::vector<bool> m_listed;      // message numbers the listing named (once each counts)
    std::vector<long> m_walk;        // the messages whose headers are still to be read
    std::size_t m_walkNext = 0;
    bool m_walkByMessageId = false;  // the walk takes Message-IDs (no UIDL), else header digests
    // The headers the walk read that name their message (a Message-ID): their digests, and
    // whether they hold fields servers add, judge those messages without another command.
    std::map<long, std::pair<std::uint64_t, bool>> m_walkHeaders;
    // Listed messages whose IDs were stored before, whose headers are to tell them apart from the
    // stored ones: the next one to judge, and the next one whose TOP is still to be sent.
    std::vector<UidSet::Value> m_checks;
    std::size_t m_checkNext = 0;
    std::size_t m_checkSent = 0;
    bool m_topRefused = false;       // the server refused TOP when a header was to be checked
    std::vector<UidSet::Value> m_deletes; // stored messages to be deleted now
    std::size_t m_deleteNext = 0;
    bool m_fetchStarted = false;     // FirstNumber was asked in this session
    bool m_offersStls = false;       // the last CAPA listed STLS
    bool m_toldClear = false;        // the Warning about the password in the clear was logged
    bool m_pipelining = false;       // the server takes commands before it has answered others
    bool m_peeked = false;           // the next message's number was taken already (m_next)
    UidSet::Value m_next = 0;
    UidSet::Value m_sentAhead = 0;   // the message whose RETR was sent ahead (0: none)
    bool m_fetchDone = false;        // no message left to fetch
    UidSet::Value m_current = 0;     // the message being fetched
    long m_place = 0;                // its place in this pull
    long m_newCount = 0;             // new messages in this pull
    long m_stored = 0;
    int m_reconnects = 0;            // log-ons after a message that was too large
    DWORD m_flushError = 0;          // of a flush while the server kept the fetcher waiting
    std::uint64_t m_bytesShort = 0;  // the most disk space a message left on the server lacked
    bool m_shortOfUnknown = false;   // a message of unknown size was left for want of disk space
    std::set<std::string> m_toldTooLarge; // messages (by ID, or "#n") logged as too large
};
