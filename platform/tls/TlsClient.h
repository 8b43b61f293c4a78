#pragma once
// TlsClient: the client side of TLS on a connection that began in the clear, for a protocol
// that upgrades it (POP3's STLS, RFC 2595), over OpenSSL.
//
// Every byte goes through the caller's TlsTransport, so the transport's time-outs and its
// cancel bound the handshake and every read and write as they bound the plain connection.
//
// The server's certificate chain is verified against the system's trust store (OpenSSL's
// default locations; the environment variables SSL_CERT_FILE and SSL_CERT_DIR name others, as
// for every OpenSSL program) and the certificate against the server as the user named it: a
// host name (also sent as the server name indication) or an IP address in its text form.
// A connection whose server was reached through a pinned address is therefore verified
// against the name, never the address. TLS 1.2 is the oldest version accepted.
//
// A failure is final: the connection can carry nothing more and the caller closes it. Error()
// then gives a WinInet number (ERROR_INTERNET_SEC_CERT_DATE_INVALID, _SEC_CERT_CN_INVALID,
// _INVALID_CA, _SEC_CERT_REVOKED, _SEC_CERT_ERRORS, _SECURITY_CHANNEL_ERROR), or 0 when the
// transport failed (its own error says why) or closed, and FailureText() says why in
// OpenSSL's words ("certificate has expired", "hostname mismatch", ...).
//
// Threads: one thread makes every call.

#include "platform/wintypes.h"

#include <memory>
#include <string>
#include <string_view>

namespace qv::tls {

// The plain connection under the TLS session.
class TlsTransport {
public:
    // Up to size bytes received: their number, 0 when the peer has closed, -1 on error.
    virtual int ReceiveRaw(char* buffer, int size) = 0;
    // Sends every byte: length, or -1 on error.
    virtual int SendRaw(const char* data, int length) = 0;

protected:
    ~TlsTransport() = default;
};

class TlsClient {
public:
    // transport must outlive the client.
    explicit TlsClient(TlsTransport& transport);
    ~TlsClient();
    TlsClient(const TlsClient&) = delete;
    TlsClient& operator=(const TlsClient&) = delete;

    // The handshake with the server named server (see above). False with Error() and
    // FailureText() set.
    [[nodiscard]] bool Handshake(std::string_view server);
    // Up to size bytes of the server's data (one TLS record's at most): their number, 0 when
    // the server has ended the session or closed the connection, -1 on failure.
    int Read(char* buffer, int size);
    // Sends every byte: length, or -1 on failure.
    int Write(const char* data, int length);
    // Whether received data waits inside the session: a whole record, whose Read needs no
    // transport, or the start of one, whose Read waits only for its rest.
    bool HasPending() const;

    // The protocol and cipher agreed, for the log ("TLSv1.3, TLS_AES_256_GCM_SHA384").
    std::string Description() const;
    DWORD Error() const { return m_error; }
    const std::string& FailureText() const { return m_failure; }
    // The last failure was the transport's (an error or the peer's close), not the session's.
    bool TransportFailed() const { return m_transportFailed || m_transportClosed; }

private:
    struct Session;
    friend struct TransportBio;

    bool Fail();

    TlsTransport& m_transport;
    std::unique_ptr<Session> m_session;
    DWORD m_error = 0;
    std::string m_failure;
    bool m_broken = false;
    bool m_transportFailed = false;
    bool m_transportClosed = false;
};

} // namespace qv::tls
