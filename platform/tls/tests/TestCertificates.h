#pragma once
// A certificate authority of a test's own, made with OpenSSL while the test runs, and the server
// certificates it issues: PEM files in a folder of the test's. Nothing of it ever reaches the
// system's trust store: Trust() makes the TLS clients of this process alone trust it, by
// pointing OpenSSL's SSL_CERT_FILE at it, until the authority is destroyed.

#include <memory>
#include <string>

namespace qv::test {

class TestCertificateAuthority {
public:
    // A new authority (P-256 key, valid from yesterday for a year) in a new folder.
    TestCertificateAuthority();
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    struct Issued {
        std::string certificate; // PEM file: the server's certificate
        std::string key;         // PEM file: its private key (unencrypted)
    };
    // A server certificate under name (its file names and common name) for the subject
    // alternative names altNames, in OpenSSL's form ("DNS:localhost,IP:127.0.0.2"), valid from
    // fromDays to untilDays days from now.
    Issued Issue(const std::string& name, const std::string& altNames, int fromDays = -1, int untilDays = 30);

    // The authority's certificate (PEM file).
    const std::string& CertificateFile() const { return m_certificateFile; }
    // From now until the authority is destroyed, this process's TLS clients trust this
    // authority (and no other from a file).
    void Trust();

private:
    struct Keys;
    std::unique_ptr<Keys> m_keys;
    std::string m_dir;
    std::string m_certificateFile;
    long m_serial = 1;
    bool m_trusted = false;
    bool m_hadOldValue = false;
    std::string m_oldValue;
};

} // namespace qv::test
