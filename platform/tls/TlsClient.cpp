#include "platform/tls/TlsClient.h"

#include "platform/inet/WinInet.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <climits>

namespace qv::tls {

namespace {

struct CtxFree {
    void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};
struct OctetsFree {
    void operator()(ASN1_OCTET_STRING* s) const { ASN1_OCTET_STRING_free(s); }
};

// What one receive from the transport may take in.
constexpr std::size_t kReadAheadBytes = 64 * 1024;

DWORD CertificateError(long verifyResult)
{
    switch (verifyResult) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
        return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return ERROR_INTERNET_SEC_CERT_CN_INVALID;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_INVALID_CA:
        return ERROR_INTERNET_INVALID_CA;
    case X509_V_ERR_CERT_REVOKED:
        return ERROR_INTERNET_SEC_CERT_REVOKED;
    default:
        return ERROR_INTERNET_SEC_CERT_ERRORS;
    }
}

} // namespace

struct TlsClient::Session {
    std::unique_ptr<SSL_CTX, CtxFree> ctx;
    std::unique_ptr<SSL, SslFree> ssl;
};

// The BIO under the session: its reads and writes are the transport's. It never asks OpenSSL
// to retry: the transport blocks (within its time-out) until it has bytes, or fails.
struct TransportBio {
    static TlsClient& Client(BIO* bio) { return *static_cast<TlsClient*>(BIO_get_data(bio)); }

    static int Write(BIO* bio, const char* data, std::size_t length, std::size_t* written)
    {
        BIO_clear_retry_flags(bio);
        TlsClient& client = Client(bio);
        const int n = static_cast<int>(length > INT_MAX ? INT_MAX : length);
        if (client.m_transport.SendRaw(data, n) != n) {
            client.m_transportFailed = true;
            *written = 0;
            return 0;
        }
        *written = static_cast<std::size_t>(n);
        return 1;
    }

    static int Read(BIO* bio, char* buffer, std::size_t size, std::size_t* read)
    {
        BIO_clear_retry_flags(bio);
        TlsClient& client = Client(bio);
        const int n = client.m_transport.ReceiveRaw(buffer, static_cast<int>(size > INT_MAX ? INT_MAX : size));
        *read = n > 0 ? static_cast<std::size_t>(n) : 0;
        if (n == 0)
            client.m_transportClosed = true;
        else if (n < 0)
            client.m_transportFailed = true;
        return n > 0 ? 1 : 0;
    }

    static long Control(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

    static int Create(BIO* bio)
    {
        BIO_set_init(bio, 1);
        return 1;
    }

    // Made once per process, never freed (OpenSSL keeps using it until exit).
    static const BIO_METHOD* Method()
    {
        static BIO_METHOD* method = [] {
            BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "qv transport");
            if (m) {
                BIO_meth_set_write_ex(m, Write);
                BIO_meth_set_read_ex(m, Read);
                BIO_meth_set_ctrl(m, Control);
                BIO_meth_set_create(m, Create);
            }
            return m;
        }();
        return method;
    }
};

TlsClient::TlsClient(TlsTransport& transport)
    : m_transport(transport)
{
}

TlsClient::~TlsClient() = default;

bool TlsClient::Handshake(std::string_view server)
{
    ERR_clear_error();
    m_session = std::make_unique<Session>();
    m_session->ctx.reset(SSL_CTX_new(TLS_client_method()));
    SSL_CTX* ctx = m_session->ctx.get();
    if (!ctx || SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1)
        return Fail();
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    // Whatever the connection has ready is taken in one receive, not a record header and then
    // its body: a TLS session costs few more receives than the plain connection.
    SSL_CTX_set_read_ahead(ctx, 1);
    SSL_CTX_set_default_read_buffer_len(ctx, kReadAheadBytes);
    if (SSL_CTX_set_default_verify_paths(ctx) != 1) {
        Fail();
        m_failure = "the system's certificate authorities cannot be read";
        return false;
    }
    m_session->ssl.reset(SSL_new(ctx));
    SSL* ssl = m_session->ssl.get();
    BIO* bio = TransportBio::Method() ? BIO_new(TransportBio::Method()) : nullptr;
    if (!ssl || !bio) {
        BIO_free(bio);
        return Fail();
    }
    BIO_set_data(bio, this);
    SSL_set_bio(ssl, bio, bio);

    const std::string name(server);
    std::unique_ptr<ASN1_OCTET_STRING, OctetsFree> address(name.empty() ? nullptr : a2i_IPADDRESS(name.c_str()));
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    bool named = false;
    if (address) {
        named = X509_VERIFY_PARAM_set1_ip(param, ASN1_STRING_get0_data(address.get()),
                                          static_cast<std::size_t>(ASN1_STRING_length(address.get()))) == 1;
    } else if (!name.empty()) {
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        named = SSL_set_tlsext_host_name(ssl, name.c_str()) == 1 && SSL_set1_host(ssl, name.c_str()) == 1;
    }
    if (!named) {
        Fail();
        m_failure = "no server name to verify its certificate against";
        return false;
    }
    if (SSL_connect(ssl) == 1)
        return true;
    return Fail();
}

bool TlsClient::Fail()
{
    m_broken = true;
    SSL* ssl = m_session && m_session->ssl ? m_session->ssl.get() : nullptr;
    const long verify = ssl ? SSL_get_verify_result(ssl) : X509_V_OK;
    // A refused certificate is the cause even when the alert that says so could not be sent.
    if (verify != X509_V_OK) {
        m_error = CertificateError(verify);
        m_failure = X509_verify_cert_error_string(verify);
    } else if (m_transportFailed) {
        m_error = 0;
        m_failure.clear();
    } else if (m_transportClosed) {
        m_error = 0;
        m_failure = "the server closed the connection";
    } else {
        m_error = ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
        const unsigned long code = ERR_peek_last_error();
        const char* reason = code ? ERR_reason_error_string(code) : nullptr;
        m_failure = reason ? reason : "the secure connection failed";
    }
    ERR_clear_error();
    return false;
}

int TlsClient::Read(char* buffer, int size)
{
    if (m_broken || !m_session || size <= 0)
        return m_broken || !m_session ? -1 : 0;
    ERR_clear_error();
    std::size_t read = 0;
    if (SSL_read_ex(m_session->ssl.get(), buffer, static_cast<std::size_t>(size), &read) == 1)
        return static_cast<int>(read);
    // The server's close_notify, or a close without it: either way the server has ended, and the
    // protocol above knows whether its reply was whole.
    if (SSL_get_error(m_session->ssl.get(), 0) == SSL_ERROR_ZERO_RETURN || (m_transportClosed && !m_transportFailed)) {
        ERR_clear_error();
        return 0;
    }
    Fail();
    return -1;
}

int TlsClient::Write(const char* data, int length)
{
    if (m_broken || !m_session)
        return -1;
    if (length <= 0)
        return 0;
    ERR_clear_error();
    std::size_t written = 0;
    if (SSL_write_ex(m_session->ssl.get(), data, static_cast<std::size_t>(length), &written) == 1)
        return static_cast<int>(written);
    Fail();
    return -1;
}

bool TlsClient::HasPending() const
{
    return !m_broken && m_session && m_session->ssl && SSL_has_pending(m_session->ssl.get()) == 1;
}

std::string TlsClient::Description() const
{
    if (!m_session || !m_session->ssl)
        return {};
    const SSL* ssl = m_session->ssl.get();
    const char* cipher = SSL_get_cipher_name(ssl);
    return std::string(SSL_get_version(ssl)) + ", " + (cipher ? cipher : "?");
}

} // namespace qv::tls
