#pragma once
// What the local POP3 server's tests share: accounts in the test's registry, message files, a
// maildrop of the tests' own for the protocol, and a free loopback port for the server.

#include "localpop/MaildropSource.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

// An account record under Services\Servers\<service>\<server> (the service key gets its
// "Class" and "Interface" values, without which the walker skips it).
void AddAccount(const std::string& service, const std::string& server, const std::string& name,
                const std::string& password, bool enabled = true);

// Points "Install Directory" at the test's own folder, so the log lands there.
void UseTestInstallFolder();

// A file of the given bytes in a folder of the test; its path.
std::string WriteMessageFile(const std::string& name, const std::string& bytes);

// A port of 127.0.0.1 that nothing listens on now, written as the "POP3" socket-port setting.
unsigned UseFreePop3Port();

// A maildrop made of files: the log-on check is the server's own (the test's accounts).
class FileMaildrop final : public qv::popdepot::MaildropSource {
public:
    std::vector<qv::popdepot::MaildropEntry> entries;
    std::vector<long> committed; // every message ID handed over at QUIT
    int takes = 0;
    std::atomic<bool> read{true}; // the entries have been read (else WaitRead waits)

    // Adds a message (row ID id) whose file holds bytes; its path.
    std::string Add(long id, const std::string& bytes);

    bool CheckLogon(const std::string& user, const std::string& password) override;
    bool WaitRead(std::chrono::milliseconds limit) override;
    std::shared_ptr<const qv::popdepot::MaildropList> TakeList() override;
    void CommitDeleted(std::span<const long> messageIds) override;
};

} // namespace qv::test
