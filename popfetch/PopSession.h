#pragma once
// PopSession: one POP3 conversation with the mail server of an account.
//
// A pull is an explicit state machine (PopState): each state sends at most one command, reads
// its reply and names the next state. Its course:
//
//   Connect -> User -> Pass -> OpenIds -> Stat -> Uidl ------------(-> TopWalk)-> PlanFetch
//                                                  \-> TopProbe -> TopWalk -----/      |
//                                                                                     v
//   Done <- Quit <- (none left) <- NextMessage <-> Retrieve (-> Delete) <-- DeleteStored
//
// - The unique IDs of the messages already stored come from PopUidTracker; a message whose ID
//   is stored is never fetched again. With LeaveOnServer off, such messages still on the server
//   are deleted there (DeleteStored) and every new one is deleted once it is stored.
// - A message counts as stored when its file is complete and its Message row (type 1, state 1)
//   exists; only then is it deleted on the server. A message that does not arrive whole leaves
//   neither file nor row.
// - Whatever ends the pull (success, failure or cancel), QUIT is sent while the connection is in
//   step, so the server carries out the DELEs of stored messages; RSET is never sent. The IDs of
//   the stored messages are then saved: Save after an accepted QUIT, SaveUncommitted otherwise.
// - A cancel (the module's cancel flag, read before each step, or Cancel from another thread,
//   which also ends a waiting socket call) ends the pull with ERROR_CANCELLED.
//
// Every failure has an error code: the Winsock error, the file error, ERROR_NO_SUCH_USER (USER
// refused), ERROR_INVALID_PASSWORD (PASS refused), ERROR_CANCELLED, kErrorServerRefused (a
// refused or malformed reply), ERROR_CANTWRITE (the Message row).

#include "popfetch/PopChannel.h"
#include "popfetch/PopUidTracker.h"
#include "popfetch/SocketPortsSettings.h"
#include "popfetch/WinsockSocket.h"

#include "platform/wintypes.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CNamedLogFile;
struct IUtility;

// How a session reaches the mail server.
struct PopSessionOptions {
    // Every connect, send and receive waits at most this long.
    static constexpr DWORD kDefaultTimeoutMs = 60000;

    WORD port = static_cast<WORD>(PopFetcherPorts::kMailServerPort);
    DWORD timeoutMs = kDefaultTimeoutMs;
};

enum class PopState {
    Connect,
    User,
    Pass,
    OpenIds,
    Stat,
    Uidl,
    TopProbe,
    TopWalk,
    PlanFetch,
    DeleteStored,
    NextMessage,
    Retrieve,
    Delete,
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
    bool SendUser(const char* user);
    bool SendPass(const char* password);
    bool SendStat(long* count);
    bool SendQuit();

    // From any thread: ends a waiting socket call at once; the session then ends.
    void Cancel() { m_channel.Cancel(); }
    DWORD Error() const { return m_error; }

private:
    // One step of the state machine; answers the next state.
    PopState Step(PopState state);
    PopState DoConnect();
    PopState DoUser();
    PopState DoPass();
    PopState DoOpenIds();
    PopState DoStat();
    PopState DoUidl();
    PopState DoTopProbe();
    PopState DoTopWalk();
    PopState DoDeleteStored();
    PopState DoNextMessage();
    PopState DoRetrieve();
    PopState DoDelete();
    PopState DoQuit();

    PopState DoPlanFetch();

    // Reads the header of message n (after a TOP that was accepted) and adds its ID.
    bool ReadHeaderId(long n);
    void AddId(long n, const std::string& id, const std::string& fallback);
    bool StoreMessage(long n);
    // A command whose refusal has an error code of its own; false with m_stepError set.
    bool Simple(const std::string& command, DWORD refusedError);

    bool CancelSeen();
    // Records a failure (the first one counts); a failure during a cancel is the cancel.
    PopState Fail(DWORD error, PopState next = PopState::Quit);
    PopState FailStep(PopState next = PopState::Quit) { return Fail(m_stepError, next); }
    void ShowStatus(unsigned id, unsigned place = 0, unsigned count = 0);

    PopSessionOptions m_options;
    const std::atomic<bool>& m_cancelFlag;
    IUtility* m_host;
    CNamedLogFile& m_log;
    WinsockSocket m_socket;
    qv::pop::PopChannel m_channel;

    // The pull's account, as given.
    const char* m_serverArg = "";
    const char* m_userArg = "";
    const char* m_password = "";
    long m_userId = 0;

    std::string m_server; // kept once the greeting was accepted
    std::string m_user;   // kept once PASS was accepted
    DWORD m_error = 0;     // the pull's first failure
    DWORD m_stepError = 0; // the failure of the last primitive step
    bool m_cancelled = false;

    std::unique_ptr<PopUidTracker> m_tracker;
    long m_serverCount = 0;          // STAT
    bool m_listIncomplete = false;   // some message on the server has no ID this time
    std::vector<long> m_walk;        // the messages whose headers are still to be read
    std::size_t m_walkNext = 0;
    bool m_walkByMessageId = false;  // the walk takes Message-IDs (no UIDL), else header digests
    std::vector<UidSet::Value> m_deletes; // stored by earlier pulls, to be deleted now
    std::size_t m_deleteNext = 0;
    UidSet::Value m_current = 0;     // the message being fetched
    long m_place = 0;                // its place in this pull
    long m_newCount = 0;             // new messages in this pull
    long m_stored = 0;
};
