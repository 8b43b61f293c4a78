// The scripted POP3 server. Plain POSIX sockets: this file does not see the Winsock layer.

#include "popfetch/tests/ScriptedPopPeer.h"

#include "popfetch/tests/LoopbackSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <utility>

namespace qv::test {

namespace {

std::string Word(const std::string& line)
{
    std::string word = line.substr(0, line.find(' '));
    for (char& c : word)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return word;
}

// The message number of "CMD n ...", 0 when there is none.
std::size_t Argument(const std::string& line)
{
    std::size_t blank = line.find(' ');
    return blank == std::string::npos ? 0 : std::strtoul(line.c_str() + blank + 1, nullptr, 10);
}

std::string HeaderOf(const std::string& wire)
{
    std::size_t end = wire.find("\r\n\r\n");
    return end == std::string::npos ? wire : wire.substr(0, end + 4) + ".\r\n";
}

} // namespace

class ScriptedPopPeer::Link {
public:
    explicit Link(int fd) : m_fd(fd) {}
    ~Link()
    {
        SSL_free(m_ssl);
        SSL_CTX_free(m_ctx);
        ERR_clear_error();
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    bool Secure() const { return m_ssl != nullptr; }

    bool Send(const char* data, std::size_t size)
    {
        if (!m_ssl)
            return SendAll(m_fd, data, size);
        // Without partial writes, SSL_write takes all or fails.
        return size == 0 || SSL_write(m_ssl, data, static_cast<int>(size)) == static_cast<int>(size);
    }

    ssize_t Receive(char* buffer, std::size_t size)
    {
        return m_ssl ? SSL_read(m_ssl, buffer, static_cast<int>(size)) : recv(m_fd, buffer, size, 0);
    }

    // The next command line without CR LF; false when the connection ended.
    bool ReadLine(std::string* line)
    {
        for (;;) {
            std::size_t end = m_pending.find("\r\n");
            if (end != std::string::npos) {
                *line = m_pending.substr(0, end);
                m_pending.erase(0, end + 2);
                return true;
            }
            char buffer[512];
            ssize_t n = Receive(buffer, sizeof buffer);
            if (n <= 0)
                return false;
            m_pending.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // Whether the client has sent something within ms.
    bool Readable(int ms)
    {
        if (!m_pending.empty() || (m_ssl && SSL_pending(m_ssl) > 0))
            return true;
        pollfd p{m_fd, POLLIN, 0};
        return poll(&p, 1, ms) > 0;
    }

    // The server's side of a TLS handshake.
    bool Accept(const std::string& certificate, const std::string& key)
    {
        m_ctx = SSL_CTX_new(TLS_server_method());
        if (!m_ctx || SSL_CTX_use_certificate_file(m_ctx, certificate.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_ctx, key.c_str(), SSL_FILETYPE_PEM) != 1)
            return false;
        m_ssl = SSL_new(m_ctx);
        return m_ssl && SSL_set_fd(m_ssl, m_fd) == 1 && SSL_accept(m_ssl) == 1;
    }

private:
    int m_fd;
    std::string m_pending;
    SSL_CTX* m_ctx = nullptr;
    SSL* m_ssl = nullptr;
};

ScriptedPopPeer::ScriptedPopPeer(Options options)
    : m_options(std::move(options))
{
    m_listener = ListenOnLoopback(&m_port, "the scripted POP3 peer");
    m_thread = std::thread([this] { Serve(); });
}

ScriptedPopPeer::~ScriptedPopPeer()
{
    m_stopping = true;
    shutdown(m_listener, SHUT_RDWR);
    int connection = m_connection.load();
    if (connection >= 0)
        shutdown(connection, SHUT_RDWR);
    m_thread.join();
    close(m_listener);
}

void ScriptedPopPeer::SetRefuse(const std::string& word)
{
    std::lock_guard lock(m_mutex);
    m_options.refuse = word;
}

void ScriptedPopPeer::AddMessage(const std::string& wire, const std::string& uid)
{
    std::lock_guard lock(m_mutex);
    m_messages.push_back({wire, uid});
}

void ScriptedPopPeer::TakeAll()
{
    std::lock_guard lock(m_mutex);
    for (Message& message : m_messages)
        message.deleted = true;
}

std::vector<std::string> ScriptedPopPeer::Commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

bool ScriptedPopPeer::Received(const std::string& word) const
{
    for (const std::string& c : Commands())
        if (Word(c) == word)
            return true;
    return false;
}

std::vector<std::string> ScriptedPopPeer::Remaining() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> left;
    for (const Message& m : m_messages)
        if (!m.deleted)
            left.push_back(m.wire);
    return left;
}

void ScriptedPopPeer::Serve()
{
    // A client that closes while a TLS reply is written must not end the test process: the
    // session writes to the socket without MSG_NOSIGNAL.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!m_stopping) {
        int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        m_connection = fd;
        if (!m_stopping) {
            Link link(fd);
            Converse(link);
        }
        m_connection = -1;
        close(fd);
    }
}

bool ScriptedPopPeer::SendReply(Link& link, const std::string& text)
{
    if (m_options.piece == 0)
        return link.Send(text.data(), text.size());
    for (std::size_t at = 0; at < text.size(); at += m_options.piece) {
        if (!link.Send(text.data() + at, std::min(m_options.piece, text.size() - at)))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(m_options.pauseMs));
    }
    return true;
}

void ScriptedPopPeer::Converse(Link& link)
{
    Session session;
    {
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < m_messages.size(); ++i)
            if (!m_messages[i].deleted)
                session.box.push_back(i);
        session.marked.assign(session.box.size(), false);
    }
    bool loggedOn = false;
    std::string line;
    bool topWaited = false;
    if (m_options.silent) {
        WaitForClientToGo(link);
    } else if (SendReply(link, m_options.greeting + "\r\n")) {
        while (!m_stopping && link.ReadLine(&line)) {
            {
                std::lock_guard lock(m_mutex);
                m_commands.push_back(line);
            }
            if (m_options.waitInTop && !topWaited && Word(line) == "TOP") {
                topWaited = true;
                if (link.Readable(2000))
                    m_commandDuringTop = true;
            }
            if (!Answer(link, line, &session, &loggedOn))
                break;
        }
    }
    std::lock_guard lock(m_mutex);
    if (loggedOn && m_options.commitOnDrop) // after QUIT nothing is marked any more
        for (std::size_t i = 0; i < session.marked.size(); ++i)
            m_messages[session.box[i]].deleted = m_messages[session.box[i]].deleted || session.marked[i];
}

bool ScriptedPopPeer::Answer(Link& link, const std::string& line, Session* session, bool* loggedOn)
{
    if (Word(line) == "STLS" && !m_options.certificate.empty() && !link.Secure())
        return StartTls(link);
    Outcome outcome;
    {
        std::lock_guard lock(m_mutex);
        outcome = Reply(line, session, loggedOn, link.Secure());
    }
    if (outcome.retrieve != 0)
        return SendMessage(link, session->box[outcome.retrieve - 1], outcome.retrieve);
    return SendReply(link, outcome.reply) && !outcome.end;
}

bool ScriptedPopPeer::StartTls(Link& link)
{
    if (!SendReply(link, m_options.stlsReply + "\r\n" + m_options.afterStls))
        return false;
    if (!m_options.stlsReply.starts_with("+"))
        return true;
    if (m_options.stallTls) {
        WaitForClientToGo(link);
        return false;
    }
    if (!link.Accept(m_options.certificate, m_options.key))
        return false;
    ++m_tlsSessions;
    return true;
}

// Message numbers are those of the mailbox when the connection began.
ScriptedPopPeer::Outcome ScriptedPopPeer::Reply(const std::string& line, Session* session, bool* loggedOn,
                                                bool secure)
{
    std::vector<bool>* marked = &session->marked;
    auto message = [&](std::size_t i) -> Message& { return m_messages[session->box[i]]; };
    const std::string word = Word(line);
    const std::size_t n = Argument(line);
    const bool exists = n >= 1 && n <= marked->size() && !(*marked)[n - 1];
    if (word == m_options.refuse)
        return {"-ERR refused\r\n"};
    if (word == "CAPA" && (!m_options.certificate.empty() || m_options.pipelining))
        return {std::string("+OK\r\n") + (secure || m_options.certificate.empty() ? "" : "STLS\r\n") +
                "PIPELINING\r\n.\r\n"};
    if (word == "USER")
        return {"+OK\r\n"};
    if (word == "PASS") {
        *loggedOn = line == "PASS " + m_options.password;
        return {*loggedOn ? "+OK logged on\r\n" : "-ERR wrong password\r\n"};
    }
    if (word == "QUIT") {
        if (*loggedOn)
            for (std::size_t i = 0; i < marked->size(); ++i)
                message(i).deleted = message(i).deleted || (*marked)[i];
        marked->assign(marked->size(), false);
        return {"+OK bye\r\n", true};
    }
    if (!*loggedOn)
        return {"-ERR log on first\r\n"};
    if (word == "STAT") {
        std::size_t count = 0, size = 0;
        for (std::size_t i = 0; i < marked->size(); ++i) {
            if (!(*marked)[i]) {
                ++count;
                size += message(i).wire.size();
            }
        }
        return {"+OK " + std::to_string(count) + " " + std::to_string(size) + "\r\n"};
    }
    if (word == "UIDL" && m_options.uidl) {
        std::string reply = "+OK\r\n";
        for (std::size_t i = 0; i < marked->size(); ++i)
            if (!(*marked)[i]) {
                const std::string uid = m_options.numberIds ? std::to_string(i + 1) : message(i).uid;
                reply.append(std::to_string(i + 1)).append(uid.empty() ? "" : " ").append(uid).append("\r\n");
            }
        return {reply + ".\r\n"};
    }
    if (word == "TOP" && m_options.top && exists)
        return {"+OK\r\n" + HeaderOf(message(n - 1).wire)};
    if (word == "RETR" && exists)
        return {"", false, n};
    if (word == "DELE" && exists) {
        (*marked)[n - 1] = true;
        return {"+OK deleted\r\n"};
    }
    if (word == "RSET") {
        marked->assign(marked->size(), false);
        return {"+OK\r\n"};
    }
    if (word == "NOOP")
        return {"+OK\r\n"};
    return {"-ERR no such command or message\r\n"};
}

bool ScriptedPopPeer::SendMessage(Link& link, std::size_t index, std::size_t number)
{
    std::string wire;
    {
        std::lock_guard lock(m_mutex);
        wire = m_messages[index].wire;
    }
    bool drop = false, stall = false;
    {
        std::lock_guard lock(m_mutex);
        drop = std::exchange(m_dropPending, m_dropPending && static_cast<int>(number) != m_options.dropInRetr) &&
               static_cast<int>(number) == m_options.dropInRetr;
        stall = std::exchange(m_stallPending, m_stallPending && static_cast<int>(number) != m_options.stallInRetr) &&
                static_cast<int>(number) == m_options.stallInRetr;
    }
    if (m_options.statusOnRetrieval) {
        std::lock_guard lock(m_mutex);
        if (!m_messages[index].wire.starts_with("Status: RO\r\n"))
            m_messages[index].wire.insert(0, "Status: RO\r\n");
    }
    const std::string status = "+OK " + std::to_string(wire.size()) + " octets\r\n";
    if (static_cast<int>(number) == m_options.waitInRetr) {
        if (!SendReply(link, status))
            return false;
        if (link.Readable(10000))
            m_commandDuringRetr = true;
        return SendReply(link, wire);
    }
    if (!drop && !stall)
        return SendReply(link, status + wire);
    if (!SendReply(link, "+OK\r\n" + wire.substr(0, wire.size() / 2)))
        return false;
    if (drop)
        return false; // the caller closes the connection
    // Stalled: nothing more comes.
    WaitForClientToGo(link);
    return false;
}

void ScriptedPopPeer::WaitForClientToGo(Link& link)
{
    m_stalled = true;
    char buffer[64];
    while (!m_stopping && link.Receive(buffer, sizeof buffer) > 0) {
    }
}

} // namespace qv::test
