#include "platform/tls/tests/TestCertificates.h"

#include "platform/testsupport/TestSupport.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <stdexcept>

namespace qv::test {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

constexpr long kDay = 24L * 60 * 60;

void Check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

Key NewKey()
{
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    Check(key != nullptr, "key generation");
    return key;
}

void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    Check(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for subjectKey named commonName, signed by issuerKey (issuer null: an
// authority's, by itself) for the alternative names altNames.
Certificate Make(EVP_PKEY* subjectKey, const std::string& commonName, const std::string& altNames, X509* issuer,
                 EVP_PKEY* issuerKey, long serial, int fromDays, int untilDays)
{
    Certificate certificate(X509_new());
    X509* c = certificate.get();
    Check(c && X509_set_version(c, 2) == 1, "version");
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    X509_gmtime_adj(X509_getm_notBefore(c), fromDays * kDay);
    X509_gmtime_adj(X509_getm_notAfter(c), untilDays * kDay);
    X509_set_pubkey(c, subjectKey);
    X509_NAME* subject = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Quorvex test authority"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : subject);
    X509* signer = issuer ? issuer : c;
    AddExtension(c, signer, NID_subject_key_identifier, "hash");
    if (issuer) {
        AddExtension(c, signer, NID_authority_key_identifier, "keyid:always");
        AddExtension(c, signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(c, signer, NID_key_usage, "critical,digitalSignature");
        AddExtension(c, signer, NID_ext_key_usage, "serverAuth");
        AddExtension(c, signer, NID_subject_alt_name, altNames);
    } else {
        AddExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    Check(X509_sign(c, issuerKey, EVP_sha256()) > 0, "signature");
    return certificate;
}

void WriteCertificate(const std::string& path, X509* certificate)
{
    BIO* out = BIO_new_file(path.c_str(), "w");
    Check(out && PEM_write_bio_X509(out, certificate) == 1, "writing a certificate");
    BIO_free(out);
}

void WriteKey(const std::string& path, EVP_PKEY* key)
{
    BIO* out = BIO_new_file(path.c_str(), "w");
    Check(out && PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "writing a key");
    BIO_free(out);
}

} // namespace

struct TestCertificateAuthority::Keys {
    Key key;
    Certificate certificate;
};

TestCertificateAuthority::TestCertificateAuthority()
    : m_keys(std::make_unique<Keys>()), m_dir(MakeTempDir("ca"))
{
    // Serial numbers differ between authorities, as a real authority's would.
    unsigned int random = 0;
    RAND_bytes(reinterpret_cast<unsigned char*>(&random), sizeof random);
    m_serial = static_cast<long>(random & 0x3fffffff) * 16 + 1;
    m_keys->key = NewKey();
    m_keys->certificate = Make(m_keys->key.get(), "Quorvex test CA", "", nullptr, m_keys->key.get(), m_serial++, -1, 365);
    m_certificateFile = m_dir + "/ca.pem";
    WriteCertificate(m_certificateFile, m_keys->certificate.get());
}

TestCertificateAuthority::~TestCertificateAuthority()
{
    if (!m_trusted)
        return;
    if (m_hadOldValue)
        setenv("SSL_CERT_FILE", m_oldValue.c_str(), 1);
    else
        unsetenv("SSL_CERT_FILE");
}

TestCertificateAuthority::Issued TestCertificateAuthority::Issue(const std::string& name, const std::string& altNames,
                                                                 int fromDays, int untilDays)
{
    Key key = NewKey();
    Certificate certificate = Make(key.get(), name, altNames, m_keys->certificate.get(), m_keys->key.get(), m_serial++,
                                   fromDays, untilDays);
    Issued issued{m_dir + "/" + name + ".pem", m_dir + "/" + name + ".key"};
    WriteCertificate(issued.certificate, certificate.get());
    WriteKey(issued.key, key.get());
    return issued;
}

void TestCertificateAuthority::Trust()
{
    if (!m_trusted) {
        const char* old = std::getenv("SSL_CERT_FILE");
        m_hadOldValue = old != nullptr;
        m_oldValue = old ? old : "";
        m_trusted = true;
    }
    setenv("SSL_CERT_FILE", m_certificateFile.c_str(), 1);
}

} // namespace qv::test
