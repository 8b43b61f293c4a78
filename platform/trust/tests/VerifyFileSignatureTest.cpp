#include "platform/trust/VerifyFileSignature.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qv::test::RunProgram;

struct KeyKind {
    const char* label;
    std::vector<std::string> generate; // openssl arguments after "genpkey", before -out
    bool ed25519;
};

const KeyKind kKinds[] = {
    {"ed25519", {"-algorithm", "ed25519"}, true},
    {"rsa2048", {"-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048"}, false},
    {"ecdsa-p256", {"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256"}, false},
};

class VerifyFileSignatureTest : public testing::Test {
protected:
    std::string dir = qv::test::MakeTempDir("trust");

    void OpenSsl(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"openssl"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string output;
        ASSERT_EQ(RunProgram(argv, {}, &output), 0) << output;
    }
    // A key pair: the private key's path; the public key is beside it with ".pub".
    std::string MakeKey(const KeyKind& kind, const std::string& name)
    {
        std::string key = dir + "/" + name + ".pem";
        std::vector<std::string> args{"genpkey"};
        args.insert(args.end(), kind.generate.begin(), kind.generate.end());
        args.insert(args.end(), {"-out", key});
        OpenSsl(args);
        OpenSsl({"pkey", "-in", key, "-pubout", "-out", key + ".pub"});
        return key;
    }
    // Signs with the command that the header names for the key's kind.
    std::string Sign(const KeyKind& kind, const std::string& key, const std::string& file)
    {
        std::string signature = file + ".sig";
        if (kind.ed25519)
            OpenSsl({"pkeyutl", "-sign", "-rawin", "-inkey", key, "-in", file, "-out", signature});
        else
            OpenSsl({"dgst", "-sha256", "-sign", key, "-out", signature, file});
        return signature;
    }
};

TEST_F(VerifyFileSignatureTest, GoodSignaturePassesAndEveryChangeFails)
{
    for (const KeyKind& kind : kKinds) {
        SCOPED_TRACE(kind.label);
        std::string key = MakeKey(kind, kind.label);
        std::string other = MakeKey(kind, std::string(kind.label) + "-other");
        std::string file = dir + "/" + kind.label + "-Component.so";
        qv::test::WriteFile(file, std::string(300000, 'q') + "component bytes");
        std::string signature = Sign(kind, key, file);
        std::string error;

        EXPECT_TRUE(VerifyFileSignature(file, signature, key + ".pub", &error)) << error;

        EXPECT_FALSE(VerifyFileSignature(file, signature, other + ".pub", &error));
        EXPECT_NE(error.find("does not match"), std::string::npos) << error;

        std::string content = qv::test::ReadFile(file);
        content[1000] ^= 1;
        std::string tampered = file + ".tampered";
        qv::test::WriteFile(tampered, content);
        EXPECT_FALSE(VerifyFileSignature(tampered, signature, key + ".pub", &error));

        std::string bytes = qv::test::ReadFile(signature);
        bytes[bytes.size() / 2] ^= 0x40;
        qv::test::WriteFile(signature + ".bad", bytes);
        EXPECT_FALSE(VerifyFileSignature(file, signature + ".bad", key + ".pub", &error));
    }
}

TEST_F(VerifyFileSignatureTest, UnusableInputsFailWithAReason)
{
    const KeyKind& ed = kKinds[0];
    std::string key = MakeKey(ed, "ed");
    std::string file = dir + "/WebUpgrade.ini";
    qv::test::WriteFile(file, "[GlobalInfo]\r\n");
    std::string signature = Sign(ed, key, file);
    qv::test::WriteFile(dir + "/empty.sig", "");
    qv::test::WriteFile(dir + "/huge.sig", std::string(kMaxSignatureBytes + 1, 'x'));
    qv::test::WriteFile(dir + "/garbage.pem", "not a key\n");

    struct Row {
        const char* label;
        std::string file, signature, key, expected;
    } rows[] = {
        {"missing file", dir + "/absent", signature, key + ".pub", "cannot read"},
        {"missing signature", file, dir + "/absent.sig", key + ".pub", "cannot read the signature"},
        {"empty signature", file, dir + "/empty.sig", key + ".pub", "cannot read the signature"},
        {"oversized signature", file, dir + "/huge.sig", key + ".pub", "cannot read the signature"},
        {"no key file", file, signature, dir + "/absent.pem", "cannot read a public key"},
        {"not a key", file, signature, dir + "/garbage.pem", "cannot read a public key"},
        {"private key instead of public", file, signature, key, "cannot read a public key"},
    };
    for (const Row& r : rows) {
        std::string error;
        EXPECT_FALSE(VerifyFileSignature(r.file, r.signature, r.key, &error)) << r.label;
        EXPECT_NE(error.find(r.expected), std::string::npos) << r.label << ": " << error;
    }
    EXPECT_FALSE(VerifyFileSignature(dir + "/absent", signature, key + ".pub", nullptr));
}

TEST_F(VerifyFileSignatureTest, ShortRsaKeyIsRefused)
{
    KeyKind weak{"rsa1024", {"-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:1024"}, false};
    std::string key = MakeKey(weak, "weak");
    std::string file = dir + "/setup.bin";
    qv::test::WriteFile(file, "setup");
    std::string signature = Sign(weak, key, file);
    std::string error;
    EXPECT_FALSE(VerifyFileSignature(file, signature, key + ".pub", &error));
    EXPECT_NE(error.find("shorter than 2048"), std::string::npos) << error;
}

} // namespace
