#include "localpop/PopProxySession.h"

#include "interfaces/IUtility.h"
#include "localpop/LogBudget.h"
#include "localpop/LogonThrottle.h"
#include "localpop/PopDepotStrings.h"
#include "localpop/PopProxyLog.h"
#include "localpop/Pop3Protocol.h"
#include "platform/sync/Sync.h"

#include <optional>

#include <strings.h>

namespace qv::popdepot {

namespace {

std::string FirstLine(const std::string& reply)
{
    return reply.substr(0, reply.find("\r\n"));
}

bool IsRetrieval(Pop3Command code)
{
    return code == Pop3Command::Retr || code == Pop3Command::Top;
}

// The connection's lines of the log. Until its client has logged on, its Events and Verbose
// lines come out of its peer's budget (LogBudget), when the server keeps one.
class SessionLog {
public:
    SessionLog(const PopClientSocket& client, LogBudget* budget) : m_client(client), m_budget(budget) {}

    void Event(std::string text) { Line(2, std::move(text)); }
    void Verbose(std::string text) { Line(1, std::move(text)); }
    static void Warning(std::string text) { PopProxyLog().Warning(std::move(text)); }
    static void Error(std::string text) { PopProxyLog().Error(std::move(text)); }
    // The client has logged on: its peer has no budget from now on.
    void LoggedOn()
    {
        if (m_budget)
            m_budget->LoggedOn(m_client.Peer());
    }

private:
    void Line(int level, std::string text)
    {
        if (m_budget && !m_client.LoggedOn())
            m_budget->Log(m_client.Peer(), level, std::move(text));
        else
            PopProxyLog().Log(level, std::move(text));
    }

    const PopClientSocket& m_client;
    LogBudget* m_budget;
};

// status: the first line of the reply.
void LogReply(SessionLog& log, const Pop3Protocol& protocol, const std::string& status)
{
    const Pop3CommandLine& command = protocol.Command();
    if (!IsRetrieval(command.Code())) {
        log.Event("Server: " + CleanForLog(status));
    } else if (strncasecmp(status.c_str(), "+OK", 3) == 0) {
        log.Event("Server: " + PopString(kStrRetrieving) + CleanForLog(command.Arg(0)) + ".");
    } else {
        log.Error("Server:" + CleanForLog(status));
    }
}

// The reply and, for RETR and TOP, the message after it (for LIST and UIDL, the listing), piece
// by piece: the status line goes out with the first piece. A client that reads a large message
// slowly is busy, not idle: the deadline moves with every piece. False when something could not
// be sent.
bool SendReply(PopClientSocket& client, Pop3Protocol& protocol, std::string out)
{
    while (protocol.ReadBody(&out)) {
        if (!client.SendText(out))
            return false;
        client.ResetDeadline();
        out.clear();
    }
    return out.empty() || client.SendText(out);
}

// The connection's log-on waits for the throttle and the maildrop, within the log-on's time and
// for nothing once the client is gone. While the password check waits its turn, the connection
// counts as idle: it does nothing but hold its place.
class SessionGate final : public LogonGate {
public:
    SessionGate(PopClientSocket& client, const SessionContext& context) : m_client(client), m_context(context) {}

    bool Admit(const std::string& user) override
    {
        if (!m_context.throttle)
            return true;
        m_attempt.emplace(*m_context.throttle, user, m_client.Peer());
        m_client.SetBusy(false);
        const bool admitted = WaitUntil([this] {
            if (m_attempt->TakeTurn())
                return true;
            m_context.throttle->WaitForChange(std::chrono::milliseconds(kTurnPollMs));
            return false;
        });
        m_client.SetBusy(true);
        if (!admitted)
            m_attempt.reset();
        return admitted;
    }

    void Checked(bool accepted) override
    {
        if (m_attempt)
            m_attempt->Checked(!accepted);
        m_attempt.reset();
    }

    bool AwaitRead(MaildropSource& source) override
    {
        return WaitUntil([&source] { return source.WaitRead(std::chrono::milliseconds(kTurnPollMs)); });
    }

    bool Abandoned() const override { return m_abandoned; }

private:
    // Until step() answers true (true), the client has gone or the server stops (false,
    // abandoned), or the log-on's time is up (false). step waits up to kTurnPollMs for its change.
    template <typename Step>
    bool WaitUntil(Step step)
    {
        m_abandoned = false;
        for (;;) {
            if (step())
                return true;
            if (m_context.stop->load() || m_client.ClientGone(0)) {
                m_abandoned = true;
                return false;
            }
            if (m_client.Expired())
                return false;
        }
    }

    PopClientSocket& m_client;
    const SessionContext& m_context;
    std::optional<LogonThrottle::Attempt> m_attempt;
    bool m_abandoned = false;
};

enum class Answered { Sent, SendFailed, TooManyFailures, TooManyInvalid, ClientGone, TimedOut };

// What the connection counts of its client before the log-on.
struct Refusals {
    int logons = 0;  // passwords refused
    int invalid = 0; // commands refused as invalid (Pop3Protocol::RefusedAsInvalid)
};

// One more invalid command before the log-on. True when it is one too many: it is then answered
// with kStrTooManyInvalid (logged, as every reply, before it goes out), and the connection ends.
bool TooManyInvalid(PopClientSocket& client, SessionLog& log, Refusals* refusals)
{
    if (++refusals->invalid <= kInvalidCommandsBeforeLogon)
        return false;
    const std::string reply = PopString(kStrTooManyInvalid);
    log.Event("Server: " + reply);
    log.Event("Closing the connection after " + std::to_string(refusals->invalid) + " invalid commands before its log-on");
    client.SendLine(reply);
    return true;
}

// One command line: logged, handled, answered. The reply is logged before it goes out, so that
// an Error or a Warning about it is in the file by the time the client has it.
Answered Answer(PopClientSocket& client, SessionLog& log, Pop3Protocol& protocol, const std::string& line,
                Refusals* refusals, std::chrono::milliseconds loggedOnTimeout)
{
    Pop3CommandLine forLog;
    forLog.Parse(line);
    log.Event("Client: " + ClientLineForLog(forLog));
    std::string reply = protocol.Handle(line);
    if (protocol.LogonAbandoned()) {
        if (client.Expired())
            return Answered::TimedOut; // while the password check waited its turn
        log.Verbose("The client left before its log-on was answered");
        return Answered::ClientGone;
    }
    if (protocol.RefusedAsInvalid() && TooManyInvalid(client, log, refusals))
        return Answered::TooManyInvalid;
    if (protocol.LogonRefused()) {
        ++refusals->logons;
        log.Warning("Log-on refused for the user \"" + CleanForLog(protocol.UserName()) + "\"");
    }
    // A connection counts as logged on before its client hears so: a client that opens another
    // connection at once must find this one among the logged-on ones.
    if (protocol.GetState() == Pop3Protocol::kTransaction && !client.LoggedOn()) {
        client.MarkLoggedOn();
        log.LoggedOn();
        client.SetIdleTimeout(loggedOnTimeout);
    }
    client.ResetDeadline();
    LogReply(log, protocol, FirstLine(reply));
    if (!SendReply(client, protocol, std::move(reply)))
        return Answered::SendFailed;
    if (refusals->logons >= LogonThrottle::kFailuresPerConnection) {
        log.Warning("Closing the connection after " + std::to_string(refusals->logons) + " refused log-ons");
        return Answered::TooManyFailures;
    }
    return Answered::Sent;
}

// A line too long to be a command: refused, and before the log-on counted as an invalid command.
Answered AnswerTooLong(PopClientSocket& client, SessionLog& log, Refusals* refusals)
{
    const std::string what = "Client: a command line that is too long";
    if (client.LoggedOn()) {
        log.Warning(what);
    } else {
        // An Event, out of the peer's budget: anybody can make the server write this line.
        log.Event(what);
        if (TooManyInvalid(client, log, refusals))
            return Answered::TooManyInvalid;
    }
    client.ResetDeadline();
    return client.SendLine(PopString(kStrLineTooLong)) ? Answered::Sent : Answered::SendFailed;
}

int EndWith(PopClientSocket& client, int code)
{
    client.Close();
    return code;
}

int EndTimedOut(PopClientSocket& client)
{
    std::string timeout = PopString(kStrIdleTimeout);
    PopProxyLog().Error(timeout.c_str());
    client.SendLine(timeout);
    return EndWith(client, WSAETIMEDOUT);
}

} // namespace

int PopProxySession(PopClientSocket& client, const SessionContext& context)
{
    SessionLog log(client, context.logBudget);
    log.Event("Starting the POP session");
    Pop3Protocol protocol(*context.maildrop);
    SessionGate gate(client, context);
    protocol.SetLogonGate(&gate);
    if (!client.SendLine(PopString(kStrReady)))
        return EndWith(client, client.LastError());
    client.ResetDeadline();

    std::string line;
    Refusals refusals;
    while (!context.stop->load()) {
        if (client.Expired())
            return EndTimedOut(client);
        Answered answered = Answered::Sent;
        switch (client.ReadLine(&line, kPollMs)) {
        case PopClientSocket::Input::None:
            continue;
        case PopClientSocket::Input::Closed:
            return EndWith(client, 0);
        case PopClientSocket::Input::Failed:
            if (context.stop->load())
                return EndWith(client, 0);
            log.Verbose("Receive failed!. Error code: " + std::to_string(client.LastError()) + ".");
            return EndWith(client, client.LastError());
        case PopClientSocket::Input::TooLong:
            answered = AnswerTooLong(client, log, &refusals);
            break;
        case PopClientSocket::Input::Line:
            client.SetBusy(true);
            answered = Answer(client, log, protocol, line, &refusals, context.loggedOnTimeout);
            client.SetBusy(false);
            break;
        }
        switch (answered) {
        case Answered::SendFailed:
            return EndWith(client, context.stop->load() ? 0 : client.LastError());
        case Answered::TooManyFailures:
        case Answered::TooManyInvalid:
            return EndWith(client, WSAECONNABORTED);
        case Answered::ClientGone:
            return EndWith(client, 0);
        case Answered::TimedOut:
            return EndTimedOut(client);
        case Answered::Sent:
            break;
        }
        if (protocol.IsOver()) {
            client.Close();
            if (context.host)
                context.host->CountUnread();
            return 0;
        }
    }
    return EndWith(client, 0);
}

} // namespace qv::popdepot
