#pragma once
// The fixture of the end-to-end tests: a private Dovecot with the account's mailbox, the mail
// store on SQLite (the installed database) or on PostgreSQL, Quorvex installed the way a user
// installs it and set up with the README's settings and the tests' own, and the installed relay
// started and driven from other processes.

#include "ChildProcess.h"
#include "MailProgram.h"
#include "MainRoadMail.h"
#include "RelayInstall.h"

#include "mailstore/tests/TestDatabase.h"
#include "platform/tls/tests/TestCertificates.h"
#include "popfetch/tests/DovecotPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace mainroad {

inline constexpr const char* kUser = "alice";
// A blank in it, as PASS must take it; unusual enough to be found in any log.
inline constexpr const char* kPassword = "wonder land 7Qx";

class RelayFixture : public testing::Test {
protected:
    // Everything up to the relay's start, with the account's mail server at serverAddress
    // (port 110). Skips the test when Dovecot or PostgreSQL cannot run here. With stls, Dovecot
    // offers STLS with a certificate for serverAddress from a test authority that the relay
    // started by this test trusts (SSL_CERT_FILE); without, Dovecot offers no TLS and the relay
    // warns that the password goes in the clear.
    void Prepare(qv::test::Backend backend, const std::string& serverAddress, bool stls);
    // The environment of the relay and the tests' own processes: the test's registry store, the
    // test printer, no display.
    void PrepareEnvironment();
    // Installs the relay with the mail store on backend and one POP3 account, user on the mail
    // server at serverAddress (port 110), whose user name and password the local POP3 server
    // takes too (m_local).
    void InstallRelay(qv::test::Backend backend, const std::string& serverAddress, const std::string& user,
                      const std::string& password);
    void TearDown() override;

    void Deliver(const std::vector<TestMail>& mail);
    // Starts the installed relay and waits until it answers.
    void StartRelay();
    // "qvctl checkmail" and the wait for the end of the transaction it starts (the n-th that
    // reaches its end in this installation).
    void CheckMailNow(std::size_t n);
    // "qvctl close" and the relay's exit status.
    int CloseRelay();
    // The log has no Warning line but those holding one of the expected texts, and no Error line.
    void ExpectNoErrorLogged(const std::vector<std::string>& expectedWarnings = {}) const;

    std::unique_ptr<qv::test::TestCertificateAuthority> m_authority;
    qv::test::DovecotPeer m_dovecot;
    std::unique_ptr<qv::test::TestDatabase> m_postgres;
    bool m_environment = false;
    RelayInstall m_install;
    std::unique_ptr<hosttest::ChildProcess> m_relay;
    LocalAccount m_local;
    // Unique to this run: in the mail's markers, so that print jobs of other runs never count.
    std::string m_tag;
};

// The texts sorted, so that two sets of messages compare whatever their order.
std::vector<std::string> Sorted(std::vector<std::string> texts);
// The texts as the mail program receives them, sorted (LF line ends; CR LF with crlf).
std::vector<std::string> DeliveredTexts(const std::vector<TestMail>& mail, bool crlf);

} // namespace mainroad
