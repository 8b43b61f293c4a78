#include "platform/trust/VerifyFileSignature.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <memory>
#include <vector>

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

constexpr int kMinRsaBits = 2048;

bool Fail(std::string* error, const std::string& text)
{
    ERR_clear_error(); // leave no OpenSSL errors behind on this thread
    if (error)
        *error = text;
    return false;
}

// The whole file, when it is no larger than limit.
bool ReadWhole(const std::string& path, std::size_t limit, std::vector<unsigned char>* bytes)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::size_t>(size) > limit)
        return false;
    bytes->resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(bytes->data()), size));
}

Key ReadPublicKey(const std::string& path)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new_file(path.c_str(), "r"));
    if (!bio)
        return nullptr;
    return Key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
}

// RSA or ECDSA over SHA-256, reading the file in blocks.
bool VerifyDigest(EVP_MD_CTX* context, EVP_PKEY* key, const std::string& file, const std::vector<unsigned char>& signature,
                  std::string* error)
{
    if (EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, key) != 1)
        return Fail(error, "the public key cannot verify SHA-256 signatures");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Fail(error, "cannot open " + file);
    std::vector<char> block(64 * 1024);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        if (in.gcount() > 0 && EVP_DigestVerifyUpdate(context, block.data(), static_cast<std::size_t>(in.gcount())) != 1)
            return Fail(error, "cannot hash " + file);
    }
    if (in.bad())
        return Fail(error, "cannot read " + file);
    if (EVP_DigestVerifyFinal(context, signature.data(), signature.size()) != 1)
        return Fail(error, "the signature of " + file + " does not match the trusted key");
    return true;
}

bool VerifyEd25519(EVP_MD_CTX* context, EVP_PKEY* key, const std::string& file,
                   const std::vector<unsigned char>& signature, std::string* error)
{
    std::vector<unsigned char> data;
    if (!ReadWhole(file, kMaxEd25519FileBytes, &data))
        return Fail(error, "cannot read " + file + " (missing, unreadable or too large)");
    if (EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) != 1)
        return Fail(error, "the public key cannot verify Ed25519 signatures");
    if (EVP_DigestVerify(context, signature.data(), signature.size(), data.data(), data.size()) != 1)
        return Fail(error, "the signature of " + file + " does not match the trusted key");
    return true;
}

} // namespace

bool VerifyFileSignature(const std::string& file, const std::string& signatureFile, const std::string& publicKeyPem,
                         std::string* error)
{
    Key key = ReadPublicKey(publicKeyPem);
    if (!key)
        return Fail(error, "cannot read a public key from " + publicKeyPem);
    std::vector<unsigned char> signature;
    if (!ReadWhole(signatureFile, kMaxSignatureBytes, &signature) || signature.empty())
        return Fail(error, "cannot read the signature " + signatureFile + " (missing, empty or too large)");
    Context context(EVP_MD_CTX_new());
    if (!context)
        return Fail(error, "out of memory");
    switch (EVP_PKEY_get_base_id(key.get())) {
    case EVP_PKEY_ED25519:
        return VerifyEd25519(context.get(), key.get(), file, signature, error);
    case EVP_PKEY_RSA:
        if (EVP_PKEY_get_bits(key.get()) < kMinRsaBits)
            return Fail(error, "the RSA key in " + publicKeyPem + " is shorter than 2048 bits");
        return VerifyDigest(context.get(), key.get(), file, signature, error);
    case EVP_PKEY_EC:
        return VerifyDigest(context.get(), key.get(), file, signature, error);
    default:
        return Fail(error, "the key in " + publicKeyPem + " is of a type that signs nothing here");
    }
}
