// Windows published to other processes: finding them, messages in both directions, one
// publisher per class and title.

#include "platform/testsupport/TestSupport.h"
#include "platform/window/RemoteWindow.h"
#include "platform/window/RuntimeFolder.h"
#include "platform/window/Window.h"
#include "platform/window/tests/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv::window::test;
using namespace std::chrono_literals;

namespace {

constexpr const char* kClass = "ZQ.Test.Remote";
constexpr const char* kTitle = "Quorvex Test Window";
constexpr UINT kQuit = WM_USER + 9;
constexpr UINT kMultiply = WM_USER + 1;  // as the peer's window does

std::mutex g_mutex;
std::vector<std::pair<UINT, WPARAM>> g_seen;

LRESULT TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard lock(g_mutex);
        g_seen.emplace_back(message, wParam);
    }
    if (message == kQuit)
        PostQuitMessage(0);
    if (message == kMultiply)
        return static_cast<LRESULT>(wParam) * lParam;
    return DefWindowProcA(window, message, wParam, lParam);
}

bool Saw(UINT message, WPARAM wParam)
{
    std::lock_guard lock(g_mutex);
    for (const auto& [m, w] : g_seen)
        if (m == message && w == wParam)
            return true;
    return false;
}

std::string RunPeer(const std::vector<std::string>& args, int* status)
{
    std::vector<std::string> argv{PeerProgram()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    *status = qv::test::RunProgram(argv, {}, &output);
    return output;
}

class RemoteWindows : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestClass(kClass, TargetProc);
        std::lock_guard lock(g_mutex);
        g_seen.clear();  // what the windows of earlier tests received
    }
};

TEST_F(RemoteWindows, AnotherProcessFindsTheWindowAndItsMessagesArrive)
{
    HWND window = MakeWindow(kClass, kTitle);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    int posted = -1, sent = -1, refused = -1, missing = -1;
    std::string sendOutput, refusedOutput;
    std::thread peer([&] {
        RunPeer({"post", kClass, kTitle, "0x111", "40002", "0"}, &posted);  // WM_COMMAND
        sendOutput = RunPeer({"send", "zq.test.remote", "QUORVEX TEST WINDOW", "0x401", "6", "7"}, &sent);
        refusedOutput = RunPeer({"send", kClass, kTitle, "1", "0", "4096"}, &refused);  // WM_CREATE
        RunPeer({"post", kClass, "Another Title", "0x111", "40002", "0"}, &missing);
        // A posted message is on its way when the poster ends: the loop stops once it arrived.
        for (auto deadline = std::chrono::steady_clock::now() + 30s;
             !Saw(WM_COMMAND, 40002) && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(10ms);
        PostMessageA(window, kQuit, 0, 0);
    });
    EXPECT_EQ(RunLoopWithin(60s), 0);
    peer.join();
    EXPECT_EQ(posted, 0);
    EXPECT_TRUE(Saw(WM_COMMAND, 40002));
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(sendOutput, "result=42\n");
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(refusedOutput, "result=0\n");
    {
        std::lock_guard lock(g_mutex);
        int creates = 0;
        for (const auto& [m, w] : g_seen)
            creates += m == WM_CREATE;
        EXPECT_EQ(creates, 1);  // only its own
    }
    EXPECT_EQ(missing, 2);
    DestroyWindow(window);
}

TEST_F(RemoteWindows, OnlyOneProcessPublishesAClassAndTitle)
{
    HWND window = MakeWindow(kClass, kTitle);
    int status = -1;
    EXPECT_EQ(RunPeer({"create", kClass, kTitle}, &status), "error=183\n");
    EXPECT_EQ(status, 0);
    DestroyWindow(window);
    EXPECT_EQ(RunPeer({"create", kClass, kTitle}, &status), "error=0\n");

    struct stat st {};
    ASSERT_EQ(stat(qv::window::detail::RuntimeFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The runtime folder holds the sockets that take messages for this user's windows: a name that
// another user made first, a symbolic link or a file is never used, and nothing is written into
// it or where it points.
TEST_F(RemoteWindows, ARuntimeFolderNotOfThisUserIsNeverUsed)
{
    const std::string base = qv::test::MakeTempDir("runtime");
    ASSERT_EQ(mkdir((base + "/target").c_str(), 0700), 0);  // a private folder of this user
    ASSERT_EQ(symlink((base + "/target").c_str(), (base + "/link").c_str()), 0);
    qv::test::WriteFile(base + "/file", "");
    struct Case {
        const char* name;
        const char* reason;
        const char* watched;  // the folder that must stay empty
    };
    std::vector<Case> cases = {{"link", "it is a symbolic link", "target"},
                               {"file", "it is not a folder", nullptr},
                               {"no/parent", "it cannot be made", nullptr}};
    const std::string foreign = base + "/foreign";
    if (geteuid() == 0) {  // another user's folder, open to everybody, as an attacker leaves it
        ASSERT_EQ(mkdir(foreign.c_str(), 0700), 0);
        ASSERT_EQ(chmod(foreign.c_str(), 0777), 0);
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
        cases.push_back({"foreign", "it belongs to user 65534, not to this user (0)", "foreign"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = base + "/" + c.name;
        setenv("QUORVEX_RUNTIME_DIR", path.c_str(), 1);
        std::string folder, why;
        EXPECT_FALSE(qv::window::UsableRuntimeFolder(&folder, &why));
        EXPECT_EQ(folder, path);
        EXPECT_EQ(why.rfind(c.reason, 0), 0u) << why;
        HWND window = MakeWindow(kClass, kTitle);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(FindWindowA(kClass, "Another Title"), nullptr);
        DestroyWindow(window);
        if (c.watched) {
            EXPECT_TRUE(std::filesystem::is_empty(base + "/" + c.watched));
        }
    }
    struct stat st {};
    if (geteuid() == 0 && lstat(foreign.c_str(), &st) == 0) {
        EXPECT_EQ(st.st_mode & 0777, 0777u) << "left as its owner made it";
        EXPECT_EQ(st.st_uid, 65534u);
    }
}

TEST_F(RemoteWindows, SocketLeftByAnEndedProcessIsReplaced)
{
    std::string socketPath = qv::window::detail::PublicationBase(kClass, kTitle) + ".sock";
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);  // the file stays, nobody listens
    EXPECT_FALSE(qv::window::detail::RemoteWindow::Accepts(socketPath, 100ms));

    HWND window = MakeWindow(kClass, kTitle);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(qv::window::detail::RemoteWindow::Accepts(socketPath, 1s));
    DestroyWindow(window);
    EXPECT_FALSE(qv::window::detail::RemoteWindow::Accepts(socketPath, 100ms));
}

// A process started without XDG_RUNTIME_DIR (as root from a console or by cron, say) starts Qt
// without a word on standard error, and publishes its windows where its peers look: in the
// runtime folder chosen without that variable, which no other account can make first. Another
// account that made the name the first releases used (/tmp/quorvex-<uid>) keeps nothing from
// working.
TEST_F(RemoteWindows, AProcessWithoutXdgRuntimeDirPublishesWhereNoOtherAccountCanNameFirst)
{
    const std::vector<std::string> noFolder = {"XDG_RUNTIME_DIR=", "QUORVEX_RUNTIME_DIR="};
    const std::string title = std::string(kTitle) + " " + std::to_string(getpid());
    const std::string taken = "/tmp/quorvex-" + std::to_string(getuid());
    bool madeTaken = false;
    if (geteuid() == 0 && access(taken.c_str(), F_OK) != 0) {
        const pid_t pid = fork();
        if (pid == 0)
            _exit(setgid(65534) == 0 && setuid(65534) == 0 && mkdir(taken.c_str(), 0777) == 0 ? 0 : 1);
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        madeTaken = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(madeTaken) << "user 65534 makes " << taken;
    }
    struct RemoveTaken {
        std::string path;
        ~RemoveTaken()
        {
            if (!path.empty())
                rmdir(path.c_str());
        }
    } removeTaken{madeTaken ? taken : std::string()};

    std::string created;
    EXPECT_EQ(qv::test::RunProgram({PeerProgram(), "create", kClass, title}, noFolder, &created), 0);
    EXPECT_EQ(created, "error=0\n") << "nothing on standard error";

    // This process without the variables publishes a window; another one without them finds it.
    const std::string own = std::getenv("QUORVEX_RUNTIME_DIR"), xdg = std::getenv("XDG_RUNTIME_DIR");
    unsetenv("QUORVEX_RUNTIME_DIR");
    unsetenv("XDG_RUNTIME_DIR");
    HWND window = MakeWindow(kClass, title.c_str());
    const std::string lock = qv::window::detail::PublicationBase(kClass, title) + ".lock";
    setenv("QUORVEX_RUNTIME_DIR", own.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
    ASSERT_NE(window, nullptr);
    int sent = -1;
    std::string answer;
    std::thread peer([&] {
        sent = qv::test::RunProgram({PeerProgram(), "send", kClass, title, "0x401", "6", "7"}, noFolder, &answer);
        PostMessageA(window, kQuit, 0, 0);
    });
    EXPECT_EQ(RunLoopWithin(60s), 0);
    peer.join();
    EXPECT_EQ(sent, 0) << "a process without the variables finds the window";
    EXPECT_EQ(answer, "result=42\n");
    DestroyWindow(window);
    unlink(lock.c_str()); // the lock file outlives the window
}

TEST_F(RemoteWindows, StandInForAWindowOfAnotherProcess)
{
    int status = -1;
    std::string output;
    std::thread peer([&] { output = RunPeer({"serve", kClass, kTitle}, &status); });
    HWND remote = nullptr;
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         !remote && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(20ms))
        remote = FindWindowA(kClass, kTitle);
    ASSERT_NE(remote, nullptr);

    EXPECT_TRUE(IsWindow(remote));
    EXPECT_EQ(FindWindowA(kClass, kTitle), remote);
    EXPECT_EQ(SendMessageA(remote, kMultiply, 6, 7), 42);
    EXPECT_TRUE(PostMessageA(remote, WM_USER + 2, 5, 0));
    EXPECT_EQ(SetWindowLongPtrA(remote, GWLP_USERDATA, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(PostMessageA(remote, WM_CLOSE, 0x1234, 0));
    peer.join();

    EXPECT_EQ(status, 0);  // closed without asking
    EXPECT_EQ(output, "posted=5\n");
    EXPECT_FALSE(IsWindow(remote));
    EXPECT_FALSE(PostMessageA(remote, WM_USER + 2, 6, 0));
    EXPECT_EQ(SendMessageA(remote, kMultiply, 6, 7), 0);
    EXPECT_EQ(FindWindowA(kClass, kTitle), nullptr);
}

} // namespace
