#pragma once
// A scripted POP3 server inside the test process (127.0.0.1, a free port), for what Dovecot
// never does: no UIDL or no TOP, a listing without IDs or with repeated ones, replies split into
// pieces of any size, a connection that closes or stalls in the middle of a message, "-ERR" for
// a chosen command, and commands it records for the test to check.
//
// Its mailbox follows RFC 1939: DELE marks, QUIT commits; a connection that ends without QUIT
// deletes nothing. Connections are served one after the other, so one peer serves several pulls.
//
// Messages are given in the form the server sends after "+OK" of RETR: CR LF lines, stuffed
// dots, the end line "\r\n.\r\n" included.
//
// With a certificate it also answers CAPA (STLS, PIPELINING; STLS only before TLS) and STLS
// (RFC 2595), with what Dovecot never does: a refusal, bytes in the clear after its "+OK", and
// a RETR whose message waits until the client's next command has come (which shows that the
// client sent it ahead). Commands are recorded as they arrive, decrypted.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

class ScriptedPopPeer {
public:
    struct Options {
        std::string user = "alice";
        std::string password = "secret";
        bool uidl = true;
        // UIDL gives each message its number in the connection as its ID (reused as soon as the
        // mailbox shrinks).
        bool numberIds = false;
        bool top = true;
        // Replies go out in pieces of this many bytes with a pause of pauseMs between them (0:
        // whole); the greeting too.
        std::size_t piece = 0;
        int pauseMs = 1;
        // CAPA is answered (PIPELINING) also without a certificate.
        bool pipelining = false;
        // The DELEs of a connection that ends without QUIT are carried out all the same, as some
        // servers do.
        bool commitOnDrop = false;
        // A message that was retrieved gets "Status: RO" at the top of its header, as servers that
        // keep mail in mbox files write it.
        bool statusOnRetrieval = false;
        // The first TOP of a connection is answered only once the client's next command has come
        // (at most 2 s), which shows that the client sent it ahead.
        bool waitInTop = false;
        // The greeting line (CR LF is added).
        std::string greeting = "+OK scripted POP3 peer ready";
        // No greeting: the server sends nothing and waits for the client to go.
        bool silent = false;
        // A command word ("RETR", "DELE", "QUIT", ...) answered with "-ERR".
        std::string refuse;
        // The first RETR of message n (1-based) stops half-way: the connection closes (drop), or
        // the server sends no more and waits for the client to go (stall).
        int dropInRetr = 0;
        int stallInRetr = 0;
        // STLS: the certificate and key (PEM files; none: no STLS and no CAPA), the reply, and
        // bytes sent in the clear right after it.
        std::string certificate;
        std::string key;
        std::string stlsReply = "+OK Begin TLS negotiation";
        std::string afterStls;
        // After its reply to STLS the server never begins the handshake: it waits for the client
        // to go.
        bool stallTls = false;
        // The RETR of message n (1-based) sends its status line, then waits (at most 10 s) for
        // the client's next command before the message.
        int waitInRetr = 0;
    };

    explicit ScriptedPopPeer(Options options);
    ~ScriptedPopPeer();
    ScriptedPopPeer(const ScriptedPopPeer&) = delete;
    ScriptedPopPeer& operator=(const ScriptedPopPeer&) = delete;

    // Changes the command answered with "-ERR" ("": none) for the next commands.
    void SetRefuse(const std::string& word);
    // A message with its unique ID ("" lists the message without one).
    void AddMessage(const std::string& wire, const std::string& uid);
    // Another mail program takes every message (for the connections that begin from now on).
    void TakeAll();
    unsigned short Port() const { return m_port; }

    // Every command line received, of every connection, in order.
    std::vector<std::string> Commands() const;
    // Whether some command began with word.
    bool Received(const std::string& word) const;
    // The messages still in the mailbox (not deleted by a committed QUIT), as given.
    std::vector<std::string> Remaining() const;
    // True once the peer stalls (in a RETR, silent, or in STLS) and waits for the client to go.
    bool Stalled() const { return m_stalled.load(); }
    // Whether the client's next command came while the message of waitInRetr waited.
    bool CommandCameDuringRetr() const { return m_commandDuringRetr.load(); }
    // The connections that completed a TLS handshake.
    int TlsSessions() const { return m_tlsSessions.load(); }
    // Whether the client's next command came while the first TOP of waitInTop waited.
    bool CommandCameDuringTop() const { return m_commandDuringTop.load(); }

private:
    struct Message {
        std::string wire;
        std::string uid;
        bool deleted = false;
    };

    // What one command gets: a reply (and perhaps the end of the connection), or a message.
    struct Outcome {
        std::string reply;
        bool end = false;
        std::size_t retrieve = 0; // RETR of this message number
    };

    // One connection: its socket, and its TLS session once STLS succeeded.
    class Link;

    // One connection's mailbox: the messages not deleted when it began, numbered from 1.
    struct Session {
        std::vector<std::size_t> box; // indexes into m_messages
        std::vector<bool> marked;     // DELE'd in this connection
    };

    void Serve();
    void Converse(Link& link);
    // Answers one command; false when the connection must end (QUIT, or a RETR broken off).
    bool Answer(Link& link, const std::string& line, Session* session, bool* loggedOn);
    // Under m_mutex.
    Outcome Reply(const std::string& line, Session* session, bool* loggedOn, bool secure);
    bool SendReply(Link& link, const std::string& text);
    // Message index of m_messages, number number in the connection.
    bool SendMessage(Link& link, std::size_t index, std::size_t number);
    // STLS: the reply, and the handshake when it was "+OK"; false when the connection ends.
    bool StartTls(Link& link);
    // Reads and passes over what the client sends until it goes (or the peer stops).
    void WaitForClientToGo(Link& link);

    Options m_options;
    int m_listener = -1;
    unsigned short m_port = 0;
    std::atomic<int> m_connection{-1};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_stalled{false};
    std::atomic<bool> m_commandDuringRetr{false};
    std::atomic<int> m_tlsSessions{0};
    std::atomic<bool> m_commandDuringTop{false};
    bool m_dropPending = true;  // the drop (stall) of dropInRetr (stallInRetr) is still to come
    bool m_stallPending = true;
    mutable std::mutex m_mutex; // the mailbox and the command list
    std::vector<Message> m_messages;
    std::vector<std::string> m_commands;
    std::thread m_thread;
};

} // namespace qv::test
