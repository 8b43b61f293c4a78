#pragma once
// Pop3Protocol: the server side of one POP3 conversation (RFC 1939: USER, PASS, STAT, LIST,
// RETR, DELE, NOOP, RSET, TOP, UIDL, QUIT; APOP is recognised and refused). The connection hands
// it each command line and sends back the reply it answers.
//
// The commands are a table (Pop3Commands.cpp): the word's code, the states in which it is
// allowed, how many arguments it takes and the reply when it gets another number, and its
// handler. Handle checks the state and the arguments once; each handler does only its command.
// DELE marks, RSET clears the marks, QUIT commits them; a conversation that ends without QUIT
// deletes nothing.
//
// States: 0 before log-on, 1 after USER, 2 logged on (transaction). Every refusal is a single
// "-ERR" line and leaves the state as it was.

#include "localpop/MaildropSnapshot.h"
#include "localpop/Pop3CommandLine.h"

#include <memory>
#include <string>
#include <string_view>

namespace qv::popdepot {

// What a log-on waits for, bounded by the log-on's time and by its client: the turn of its
// password check in the server's throttle (LogonThrottle), and after a right password the
// maildrop's first reading.
class LogonGate {
public:
    virtual ~LogonGate() = default;
    // Waits until the password given for user may be checked. False when it is not to be checked
    // at all (the client has gone, the log-on's time is up, the server stops).
    virtual bool Admit(const std::string& user) = 0;
    // The check that Admit let through has been made.
    virtual void Checked(bool accepted) = 0;
    // Waits until source has been read (MaildropSource::WaitRead). False when it has not been
    // within the log-on's time, or the client has gone or the server stops (Abandoned).
    virtual bool AwaitRead(MaildropSource& source) = 0;
    // The last wait ended because the client has gone or the server stops: nobody is left to
    // answer.
    virtual bool Abandoned() const = 0;
};

class Pop3Protocol {
public:
    enum State { kAuthorization = 0, kUserGiven = 1, kTransaction = 2 };
    // The most of an unknown command word that the reply echoes before the log-on: a client that
    // has not logged on gets short replies, however long the words it sends. A UTF-8 character
    // that does not fit whole is left out whole.
    static constexpr std::size_t kMaxEchoBeforeLogon = 40;

    explicit Pop3Protocol(MaildropSource& source);
    Pop3Protocol(const Pop3Protocol&) = delete;
    Pop3Protocol& operator=(const Pop3Protocol&) = delete;

    // Handles one command line (without its line break) and answers the reply, each of its
    // lines ending with CR LF. A multi-line reply ends with the line ".". For a RETR or TOP that
    // was accepted, and for the listings of LIST and UIDL, the reply is the status line: the
    // rest follows through ReadBody.
    std::string Handle(std::string_view line);
    // Appends the next piece of the message that RETR or TOP sends, or of the listing of LIST or
    // UIDL (about MessageWireStream::kPieceSize bytes; twice that at most for a message of lone
    // LFs), to *out. False, with nothing appended, when there is no more: the last piece ends
    // with the end line. What a connection holds of a reply so never grows with the message or
    // the maildrop.
    bool ReadBody(std::string* out);

    // Every password check goes through the gate first (none: checked at once). The gate
    // outlives the object.
    void SetLogonGate(LogonGate* gate) { m_gate = gate; }

    // True when the last command was a PASS that was refused.
    bool LogonRefused() const { return m_logonRefused; }
    // True when the last command came before the log-on and was refused as one the state does
    // not take: an unknown word, a command of another state, arguments it does not take, APOP.
    // (A refused password is not: LogonRefused.)
    bool RefusedAsInvalid() const { return m_invalid; }
    // True when the last command was a PASS whose wait the gate gave up: it has no reply, and
    // the conversation is over.
    bool LogonAbandoned() const { return m_logonAbandoned; }
    // The name USER gave (as the client wrote it); empty before USER and after QUIT.
    const std::string& UserName() const { return m_user; }
    // True after QUIT.
    bool IsOver() const { return m_over; }
    int GetState() const { return m_state; }
    // The line last handled, taken apart (valid until the next Handle).
    const Pop3CommandLine& Command() const { return m_command; }

private:
    enum class ArgsReply { WrongState, TooMany, NumberRequired, ApopArgs, TopArgs };
    using Handler = std::string (Pop3Protocol::*)();
    struct CommandRule {
        Pop3Command code;
        unsigned states; // bit (1 << state) for each state in which the command is allowed
        int minArgs;
        int maxArgs;
        ArgsReply argsReply; // the reply when the argument count is outside minArgs..maxArgs
        bool takesRest;      // the one argument is the rest of the line (PASS)
        Handler handler;
    };
    static const CommandRule kRules[];

    static const CommandRule* RuleFor(Pop3Command code);
    int ArgCount(const CommandRule& rule) const;
    std::string WrongStateReply() const;
    std::string ArgsRefusal(ArgsReply kind) const;
    // Argument text as a message number of the snapshot: valid, in range and, unless the caller
    // handles marked messages itself, not marked. False with the refusal in *reply.
    bool MessageNumber(std::string_view text, int* n, std::string* reply, bool allowMarked = false) const;

    // Opens message n for RETR and TOP: "+OK", or the refusal when its file cannot be read.
    std::string OpenBody(int n);
    // Appends the next lines of the listing to *out, and its end line after the last.
    void ReadListing(std::string* out);

    std::string OnUser();
    std::string OnPass();
    std::string OnQuit();
    std::string OnStat();
    std::string OnList();
    std::string OnRetr();
    std::string OnDele();
    std::string OnNoop();
    std::string OnRset();
    std::string OnApop();
    std::string OnTop();
    std::string OnUidl();

    std::string m_line;
    Pop3CommandLine m_command;
    int m_state = kAuthorization;
    std::string m_user;
    MaildropSnapshot m_snapshot;
    bool m_over = false;
    bool m_logonRefused = false;
    bool m_logonAbandoned = false;
    bool m_invalid = false;
    LogonGate* m_gate = nullptr;
    // The message being sent for RETR or TOP (TOP passes it through m_top).
    std::unique_ptr<MessageWireStream> m_body;
    std::unique_ptr<TopFilter> m_top;
    // The listing being sent for LIST or UIDL, and the number of its next message.
    enum class Listing { None, Sizes, UniqueIds };
    Listing m_listing = Listing::None;
    int m_listNext = 0;
};

} // namespace qv::popdepot
