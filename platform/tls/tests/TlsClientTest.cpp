// TlsClient against an OpenSSL server in a thread of the test, over a socket pair, with
// certificates of a test authority made when the test runs.

#include "platform/inet/WinInet.h"
#include "platform/tls/TlsClient.h"
#include "platform/tls/tests/TestCertificates.h"

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

namespace {

using qv::test::TestCertificateAuthority;
using qv::tls::TlsClient;

// The client's end of a socket pair.
class PairTransport : public qv::tls::TlsTransport {
public:
    explicit PairTransport(int fd) : m_fd(fd) {}
    int ReceiveRaw(char* buffer, int size) override { return static_cast<int>(recv(m_fd, buffer, size, 0)); }
    int SendRaw(const char* data, int length) override
    {
        return static_cast<int>(send(m_fd, data, static_cast<std::size_t>(length), MSG_NOSIGNAL));
    }

private:
    int m_fd;
};

// A connected socket pair whose second end a thread serves; both ends are closed at the end.
class Pair {
public:
    explicit Pair(std::function<void(int)> serve)
    {
        socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds);
        m_thread = std::thread([this, serve] {
            // The server's TLS writes go to the socket without MSG_NOSIGNAL: a client that has
            // gone must not end the test process.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            serve(m_fds[1]);
        });
    }
    ~Pair()
    {
        shutdown(m_fds[0], SHUT_RDWR);
        m_thread.join();
        close(m_fds[0]);
        close(m_fds[1]);
    }
    int ClientFd() const { return m_fds[0]; }

private:
    int m_fds[2] = {-1, -1};
    std::thread m_thread;
};

// A TLS server with the certificate given: after its handshake it answers each line with
// "echo: " and the line, until the line "bye", which it answers and then ends the session.
void ServeTls(int fd, const TestCertificateAuthority::Issued& issued)
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_file(ctx, issued.certificate.c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(ctx, issued.key.c_str(), SSL_FILETYPE_PEM);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
        std::string line;
        char c = 0;
        while (SSL_read(ssl, &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            const std::string reply = "echo: " + line + "\n";
            SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
            if (line == "bye") {
                SSL_shutdown(ssl);
                break;
            }
            line.clear();
        }
    }
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    ERR_clear_error();
    shutdown(fd, SHUT_RDWR);
}

std::string ReadLine(TlsClient& client)
{
    std::string line;
    char c = 0;
    while (client.Read(&c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

class TlsClientTest : public testing::Test {
protected:
    void SetUp() override { m_authority.Trust(); }

    TestCertificateAuthority m_authority;
};

TEST_F(TlsClientTest, CertificatesAreVerifiedAgainstTheTrustStoreAndTheServersName)
{
    TestCertificateAuthority stranger; // not trusted
    struct Case {
        const char* label;
        const char* altNames;
        int fromDays;
        int untilDays;
        const char* server; // as the user named it
        bool byStranger;
        DWORD error;        // 0: the handshake succeeds
        const char* reason;
    };
    const Case cases[] = {
        {"host name", "DNS:mail.example.test", -1, 30, "mail.example.test", false, 0, ""},
        {"name among several", "DNS:pop.example.test,DNS:mail.example.test", -1, 30, "mail.example.test", false, 0, ""},
        {"wildcard", "DNS:*.example.test", -1, 30, "mail.example.test", false, 0, ""},
        {"address", "IP:127.0.0.2", -1, 30, "127.0.0.2", false, 0, ""},
        {"expired", "DNS:mail.example.test", -30, -1, "mail.example.test", false, ERROR_INTERNET_SEC_CERT_DATE_INVALID,
         "certificate has expired"},
        {"not yet valid", "DNS:mail.example.test", 1, 30, "mail.example.test", false,
         ERROR_INTERNET_SEC_CERT_DATE_INVALID, "certificate is not yet valid"},
        {"another name", "DNS:other.example.test", -1, 30, "mail.example.test", false,
         ERROR_INTERNET_SEC_CERT_CN_INVALID, "hostname mismatch"},
        {"a name's certificate for its address", "DNS:mail.example.test", -1, 30, "127.0.0.2", false,
         ERROR_INTERNET_SEC_CERT_CN_INVALID, "IP address mismatch"},
        {"an address's certificate for a name", "IP:127.0.0.2", -1, 30, "mail.example.test", false,
         ERROR_INTERNET_SEC_CERT_CN_INVALID, "hostname mismatch"},
        {"untrusted authority", "DNS:mail.example.test", -1, 30, "mail.example.test", true, ERROR_INTERNET_INVALID_CA,
         "unable to get local issuer certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto issued = (c.byStranger ? stranger : m_authority).Issue("server", c.altNames, c.fromDays, c.untilDays);
        Pair pair([&issued](int fd) { ServeTls(fd, issued); });
        PairTransport transport(pair.ClientFd());
        TlsClient client(transport);
        const bool ok = client.Handshake(c.server);
        EXPECT_EQ(ok, c.error == 0) << client.FailureText();
        EXPECT_EQ(client.Error(), c.error);
        EXPECT_EQ(client.FailureText(), c.reason);
        EXPECT_FALSE(client.TransportFailed());
        if (ok) {
            EXPECT_EQ(client.Write("bye\n", 4), 4);
            EXPECT_EQ(ReadLine(client), "echo: bye");
        } else {
            char c = 0;
            EXPECT_EQ(client.Write("bye\n", 4), -1) << "a failed session carries nothing";
            EXPECT_EQ(client.Read(&c, 1), -1);
        }
    }
}

TEST_F(TlsClientTest, DataCrossesWholeAndTheServersEndReadsAsClosed)
{
    const auto issued = m_authority.Issue("server", "DNS:mail.example.test");
    Pair pair([&issued](int fd) { ServeTls(fd, issued); });
    PairTransport transport(pair.ClientFd());
    TlsClient client(transport);
    ASSERT_TRUE(client.Handshake("mail.example.test")) << client.FailureText();
    EXPECT_TRUE(client.Description().starts_with("TLSv1.")) << client.Description();

    // More than one TLS record each way.
    const std::string big(40000, 'x');
    const std::string text = "first\n" + big + "\nbye\n";
    EXPECT_EQ(client.Write(text.data(), static_cast<int>(text.size())), static_cast<int>(text.size()));
    char c = 0;
    ASSERT_EQ(client.Read(&c, 1), 1);
    EXPECT_TRUE(client.HasPending()) << "the rest of the record waits inside the session";
    EXPECT_EQ(c + ReadLine(client), "echo: first");
    EXPECT_EQ(ReadLine(client), "echo: " + big);
    EXPECT_EQ(ReadLine(client), "echo: bye");
    EXPECT_EQ(client.Read(&c, 1), 0);
}

TEST_F(TlsClientTest, APeerThatIsNoTlsServerFailsTheHandshake)
{
    struct Case {
        const char* label;
        std::function<void(int)> serve;
        bool transport;     // the failure is the transport's
        const char* reason; // "" when the transport's own error says why
    };
    const Case cases[] = {
        {"closes after the client's hello",
         [](int fd) {
             char hello[4096];
             (void)recv(fd, hello, sizeof hello, 0);
             shutdown(fd, SHUT_RDWR);
         },
         true, "the server closed the connection"},
        {"answers in the clear",
         [](int fd) {
             char hello[4096];
             (void)recv(fd, hello, sizeof hello, 0);
             const std::string reply = "-ERR not now\r\n";
             (void)send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
             shutdown(fd, SHUT_WR);
         },
         false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Pair pair(c.serve);
        PairTransport transport(pair.ClientFd());
        TlsClient client(transport);
        EXPECT_FALSE(client.Handshake("mail.example.test"));
        EXPECT_EQ(client.TransportFailed(), c.transport);
        if (c.transport) {
            EXPECT_EQ(client.Error(), 0u);
            EXPECT_EQ(client.FailureText(), c.reason);
        } else {
            EXPECT_EQ(client.Error(), ERROR_INTERNET_SECURITY_CHANNEL_ERROR);
            EXPECT_FALSE(client.FailureText().empty());
        }
    }
}

} // namespace
