#pragma once
// A private Dovecot POP3 server for one test process, on 127.0.0.2 and the standard port 110,
// with or without STLS.
//
// Everything it keeps lies in a folder of the test's own temporary folder: its configuration,
// the passwd-file (plain passwords), base_dir, state_dir, log and each user's Maildir. The server
// runs in the foreground as a child of the test process and is told to end when the test process
// ends, however it ends.
//
// Only one server can listen on 127.0.0.2:110. The tests that use one carry the CTest
// RESOURCE_LOCK "dovecot", so one ctest run starts them one after the other; and Start takes an
// exclusive lock on /tmp/quorvex-dovecot-127.0.0.2.lock for the server's life, so runs from other
// build folders wait instead of colliding. The lock file records the running server's process:
// one left over by a test that was killed is stopped by the next Start.
//
// Dovecot needs root (port 110, and its processes change to the users "mail" and "dovenull");
// Start answers false with the reason when it cannot run here, and the test is then skipped.

#include <string>
#include <sys/types.h>
#include <vector>

namespace qv::test {

class DovecotPeer {
public:
    static constexpr const char* kAddress = "127.0.0.2";

    DovecotPeer();
    ~DovecotPeer();
    DovecotPeer(const DovecotPeer&) = delete;
    DovecotPeer& operator=(const DovecotPeer&) = delete;

    // Adds a mail user (before Start).
    void AddUser(const std::string& user, const std::string& password);
    // Offers STLS with this certificate and private key (PEM files), from the next Start on;
    // without, the server offers no TLS. Plain log-ons are allowed either way.
    void UseCertificate(const std::string& certificate, const std::string& key);
    // Starts the server and waits until it greets. False with *why set when it cannot.
    bool Start(std::string* why);
    void Stop();

    // Puts a message (LF or CR LF lines) into the user's Maildir "new" folder.
    void Deliver(const std::string& user, const std::string& text);
    // The messages in the user's mailbox (the Maildir's "new" and "cur" files).
    int CountMessages(const std::string& user) const;
    // What the server sends after the status line of "RETR n", end line included, read by a
    // plain client of this fixture's own.
    std::string RetrieveRaw(const std::string& user, const std::string& password, int n) const;
    // The same for messages 1 to count, in one session.
    std::vector<std::string> RetrieveAllRaw(const std::string& user, const std::string& password, int count) const;

    const std::string& Folder() const { return m_dir; }
    std::string LogText() const;

private:
    std::string MailFolder(const std::string& user) const;
    bool TakeLock(std::string* why);
    void StopLeftover();
    bool WaitForGreeting() const;
    std::vector<std::string> Retrieve(const std::string& user, const std::string& password, int first,
                                      int last) const;

    std::string m_dir;
    std::string m_users;
    std::string m_certificate;
    std::string m_key;
    int m_lockFd = -1;
    pid_t m_pid = -1;
    int m_delivered = 0;
};

} // namespace qv::test
