#pragma once
// The signature check of downloaded files: a file is trusted only with a detached signature
// made by the private key whose public half the installation keeps (a pinned key; no
// certificate chain, no outside authority).
//
// The public key is a PEM file ("-----BEGIN PUBLIC KEY-----"); its type decides the algorithm:
//   Ed25519 (recommended): the signature covers the file's bytes. Made with
//       openssl genpkey -algorithm ed25519 -out upgrade-key.pem
//       openssl pkey -in upgrade-key.pem -pubout -out upgrade-key.pub.pem
//       openssl pkeyutl -sign -rawin -inkey upgrade-key.pem -in FILE -out FILE.sig
//   RSA (2048 bits or more, PKCS #1 v1.5) or ECDSA, over the file's SHA-256 digest. Made with
//       openssl dgst -sha256 -sign upgrade-key.pem -out FILE.sig FILE
// The signature file holds the signature's bytes exactly as those commands write them.
//
// Limits: a signature file above kMaxSignatureBytes and, for Ed25519 (which reads the whole
// file at once), a file above kMaxEd25519FileBytes are refused rather than read.

#include <cstddef>
#include <string>

constexpr std::size_t kMaxSignatureBytes = 16 * 1024;
constexpr std::size_t kMaxEd25519FileBytes = 256u * 1024 * 1024;

// True when signatureFile holds a valid signature of file by the key in publicKeyPem. On false,
// *error (when given) says why in one line: a file that cannot be read, a key that cannot be
// used, or a signature that does not match.
bool VerifyFileSignature(const std::string& file, const std::string& signatureFile, const std::string& publicKeyPem,
                         std::string* error);
