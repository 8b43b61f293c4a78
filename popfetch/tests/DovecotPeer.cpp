// The private Dovecot server of a test process. Plain POSIX sockets here: this file does not see
// the Winsock layer.

#include "popfetch/tests/DovecotPeer.h"

#include "platform/testsupport/TestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace qv::test {

namespace {

constexpr const char* kLockPath = "/tmp/quorvex-dovecot-127.0.0.2.lock";
constexpr const char* kDovecot = "/usr/sbin/dovecot";

// A connected socket to 127.0.0.2:110, or -1.
int ConnectToServer()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(110);
    inet_pton(AF_INET, DovecotPeer::kAddress, &a.sin_addr);
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads until the text ends with terminator (or the connection ends).
std::string ReadUntil(int fd, const std::string& terminator)
{
    std::string text;
    char buffer[4096];
    while (!text.ends_with(terminator)) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

std::string Ask(int fd, const std::string& command)
{
    std::string line = command + "\r\n";
    if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
        return {};
    return ReadUntil(fd, "\r\n");
}

// Calls whose failure shows up later (Dovecot cannot read its files, or the lock file keeps an
// old number): nothing to do about it here.
void Ignore(long) {}

void ChownToMail(const std::string& path)
{
    passwd* mail = getpwnam("mail");
    if (!mail)
        return;
    Ignore(lchown(path.c_str(), mail->pw_uid, mail->pw_gid));
    for (const auto& entry : fs::recursive_directory_iterator(path))
        Ignore(lchown(entry.path().c_str(), mail->pw_uid, mail->pw_gid));
}

bool IsDovecot(pid_t pid)
{
    std::string name = ReadFile("/proc/" + std::to_string(pid) + "/comm");
    return name.starts_with("dovecot");
}

std::string Configuration(const std::string& dir, const std::string& users, const std::string& certificate,
                          const std::string& key)
{
    std::ostringstream c;
    c << "protocols = pop3\n"
      << "listen = " << DovecotPeer::kAddress << "\n"
      << "base_dir = " << dir << "/run\n"
      << "state_dir = " << dir << "/state\n"
      << "log_path = " << dir << "/dovecot.log\n"
      << (certificate.empty() ? std::string("ssl = no\n")
                              : "ssl = yes\nssl_cert = <" + certificate + "\nssl_key = <" + key + "\n")
      << "disable_plaintext_auth = no\n"
      << "auth_failure_delay = 0\n"
      << "mail_location = maildir:" << dir << "/mail/%u/Maildir\n"
      << "default_login_user = dovenull\n"
      << "default_internal_user = dovecot\n"
      << "default_internal_group = dovecot\n"
      << "first_valid_uid = 0\n"
      << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " << users << "\n}\n"
      << "userdb {\n  driver = static\n  args = uid=mail gid=mail home=" << dir << "/mail/%u\n}\n"
      << "service pop3-login {\n  inet_listener pop3 {\n    port = 110\n  }\n}\n";
    return c.str();
}

} // namespace

DovecotPeer::DovecotPeer()
{
    // Dovecot's processes (users "mail" and "dovenull") must reach their folders in here.
    chmod(TestDir().c_str(), 0711);
    m_dir = MakeTempDir("dovecot");
    chmod(m_dir.c_str(), 0755);
    m_users = m_dir + "/users";
    WriteFile(m_users, "");
}

DovecotPeer::~DovecotPeer()
{
    Stop();
}

std::string DovecotPeer::MailFolder(const std::string& user) const
{
    return m_dir + "/mail/" + user + "/Maildir";
}

void DovecotPeer::AddUser(const std::string& user, const std::string& password)
{
    std::ofstream(m_users, std::ios::app) << user << ":{PLAIN}" << password << "\n";
    for (const char* sub : {"new", "cur", "tmp"})
        fs::create_directories(MailFolder(user) + "/" + sub);
    ChownToMail(m_dir + "/mail");
}

void DovecotPeer::UseCertificate(const std::string& certificate, const std::string& key)
{
    m_certificate = certificate;
    m_key = key;
}

void DovecotPeer::Deliver(const std::string& user, const std::string& text)
{
    const int n = ++m_delivered;
    std::string name = std::to_string(1700000000 + n) + ".M" + std::to_string(n) + ".quorvex";
    std::string path = MailFolder(user) + "/new/" + name;
    WriteFile(path, text);
    ChownToMail(m_dir + "/mail");
}

int DovecotPeer::CountMessages(const std::string& user) const
{
    int count = 0;
    for (const char* sub : {"new", "cur"})
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(MailFolder(user) + "/" + sub))
            ++count;
    return count;
}

std::string DovecotPeer::RetrieveRaw(const std::string& user, const std::string& password, int n) const
{
    std::vector<std::string> sent = Retrieve(user, password, n, n);
    return sent.empty() ? std::string() : sent.front();
}

std::vector<std::string> DovecotPeer::RetrieveAllRaw(const std::string& user, const std::string& password,
                                                     int count) const
{
    return Retrieve(user, password, 1, count);
}

std::vector<std::string> DovecotPeer::Retrieve(const std::string& user, const std::string& password, int first,
                                               int last) const
{
    int fd = ConnectToServer();
    if (fd < 0)
        return {};
    std::vector<std::string> sent;
    if (ReadUntil(fd, "\r\n").starts_with("+OK") && Ask(fd, "USER " + user).starts_with("+OK") &&
        Ask(fd, "PASS " + password).starts_with("+OK")) {
        for (int n = first; n <= last; ++n) {
            std::string line = "RETR " + std::to_string(n) + "\r\n";
            send(fd, line.data(), line.size(), MSG_NOSIGNAL);
            std::string reply = ReadUntil(fd, "\r\n.\r\n");
            std::size_t statusEnd = reply.find("\r\n");
            if (!reply.starts_with("+OK") || statusEnd == std::string::npos)
                break;
            sent.push_back(reply.substr(statusEnd + 2));
        }
        Ask(fd, "QUIT");
    }
    close(fd);
    return sent;
}

std::string DovecotPeer::LogText() const
{
    return ReadFile(m_dir + "/dovecot.log");
}

bool DovecotPeer::TakeLock(std::string* why)
{
    m_lockFd = open(kLockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd < 0 || flock(m_lockFd, LOCK_EX) != 0) {
        *why = "cannot lock " + std::string(kLockPath);
        return false;
    }
    return true;
}

// A server recorded in the lock file belongs to a test that did not stop it (we hold the lock,
// so its test is gone).
void DovecotPeer::StopLeftover()
{
    char text[32] = {};
    if (pread(m_lockFd, text, sizeof text - 1, 0) <= 0)
        return;
    pid_t old = static_cast<pid_t>(std::atol(text));
    if (old > 1 && IsDovecot(old) && kill(old, SIGTERM) == 0) {
        for (int i = 0; i < 100 && kill(old, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(old, SIGKILL);
    }
}

bool DovecotPeer::WaitForGreeting() const
{
    for (int i = 0; i < 200; ++i) {
        int fd = ConnectToServer();
        if (fd >= 0) {
            std::string greeting = ReadUntil(fd, "\r\n");
            close(fd);
            if (greeting.starts_with("+OK"))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool DovecotPeer::Start(std::string* why)
{
    if (geteuid() != 0) {
        *why = "Dovecot needs root here (port 110 and its own users)";
        return false;
    }
    if (access(kDovecot, X_OK) != 0 || !getpwnam("dovenull") || !getpwnam("mail")) {
        *why = "Dovecot (dovecot-pop3d) is not installed";
        return false;
    }
    if (!TakeLock(why))
        return false;
    StopLeftover();
    for (const char* sub : {"/run", "/state"})
        fs::create_directories(m_dir + sub);
    const std::string conf = m_dir + "/dovecot.conf";
    WriteFile(conf, Configuration(m_dir, m_users, m_certificate, m_key));
    const std::string out = m_dir + "/dovecot.out";

    pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // Ends with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        int null = open("/dev/null", O_RDONLY);
        int log = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null, 0);
        dup2(log, 1);
        dup2(log, 2);
        execl(kDovecot, kDovecot, "-F", "-c", conf.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (m_pid < 0) {
        *why = "cannot start Dovecot";
        return false;
    }
    std::string pid = std::to_string(m_pid) + "\n";
    Ignore(ftruncate(m_lockFd, 0));
    Ignore(pwrite(m_lockFd, pid.data(), pid.size(), 0));
    if (!WaitForGreeting()) {
        *why = "Dovecot did not start: " + ReadFile(out) + LogText();
        Stop();
        return false;
    }
    return true;
}

void DovecotPeer::Stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 200 && waitpid(m_pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (waitpid(m_pid, &status, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    if (m_lockFd >= 0) {
        Ignore(ftruncate(m_lockFd, 0));
        close(m_lockFd); // releases the lock
        m_lockFd = -1;
    }
}

} // namespace qv::test
