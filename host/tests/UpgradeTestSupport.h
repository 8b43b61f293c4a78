#pragma once
// Helpers of the web upgrade's tests: a service object that records what the upgrade tells it,
// a key pair of the test's own with signing, and the upgrade's log.

#include "interfaces/tests/RecordingUtility.h"

#include <mutex>
#include <string>
#include <vector>

namespace qv::test {

// The web upgrade runs inside the mail transaction: IsTransactionRunning answers 1.
class UpgradeUtility final : public RecordingUtility {
public:
    UpgradeUtility() { transactionRunning = 1; }
};

// An Ed25519 key pair made for the test program (openssl), and detached signatures with it.
class TestSigner {
public:
    TestSigner();
    const std::string& PublicKey() const { return m_public; }
    // Writes the signature of file to signature (default: file + ".sig").
    void Sign(const std::string& file, std::string signature = "") const;

private:
    std::string m_private;
    std::string m_public;
};

// The lines of the installation's log ("Quorvex log.txt") that come from the web upgrade, as
// "<level word> <text>".
std::vector<std::string> UpgradeLog(const std::string& installFolder);
bool UpgradeLogged(const std::string& installFolder, const std::string& text);

// Turns on the verbose lines of the log (VerboseLog).
void EnableVerboseLog();

} // namespace qv::test
