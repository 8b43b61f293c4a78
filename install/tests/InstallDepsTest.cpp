// scripts/install-deps.sh, the run command's first step, on a machine where another package
// manager is busy: it waits for apt's locks instead of giving up. The real apt-get runs, on a
// package state of the test's own (a copy of this machine's dpkg status, no package sources), so
// the locks the test holds are not the machine's.

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A lock of the file as apt takes it (a write lock of the whole file), held by this process.
int HoldAptLock(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0640);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0)
        ADD_FAILURE() << "cannot lock " << path;
    return fd;
}

TEST(InstallDeps, WaitsWhileAnotherPackageManagerHoldsTheLocks)
{
    if (geteuid() != 0 || qv::test::RunProgram({"sh", "-c", "command -v apt-get && command -v lslocks"}) != 0)
        GTEST_SKIP() << "needs root, apt-get and lslocks (a Debian machine)";
    // apt's state, lists and cache in the test's folder; the installed packages are this machine's.
    const std::string state = qv::test::TestDir() + "/apt";
    for (const char* folder : {"/dpkg", "/lists/partial", "/cache/archives/partial", "/parts", "/log"})
        fs::create_directories(state + folder);
    fs::copy_file("/var/lib/dpkg/status", state + "/dpkg/status");
    qv::test::WriteFile(state + "/sources.list", "");
    qv::test::WriteFile(state + "/apt.conf", "Dir::State \"" + state + "\";\n"
                                             "Dir::State::status \"" + state + "/dpkg/status\";\n"
                                             "Dir::State::Lists \"" + state + "/lists\";\n"
                                             "Dir::Cache \"" + state + "/cache\";\n"
                                             "Dir::Log \"" + state + "/log\";\n"
                                             "Dir::Etc::sourcelist \"" + state + "/sources.list\";\n"
                                             "Dir::Etc::sourceparts \"" + state + "/parts\";\n");

    // Busy as automatic upgrades are: the package lists for 2 seconds, dpkg for 3 more.
    const int lists = HoldAptLock(state + "/lists/lock");
    const int dpkg = HoldAptLock(state + "/dpkg/lock-frontend");
    std::thread upgrades([&] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        close(lists);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        close(dpkg);
    });
    const auto start = std::chrono::steady_clock::now();
    std::string output;
    const int rc = qv::test::RunProgram({"sh", qv::test::SourceDir() + "/scripts/install-deps.sh", "--relay"},
                                        {"APT_CONFIG=" + state + "/apt.conf", "LC_ALL=C"}, &output);
    const auto waited = std::chrono::steady_clock::now() - start;
    upgrades.join();

    EXPECT_EQ(rc, 0) << output;
    EXPECT_GE(waited, std::chrono::seconds(5)) << output;
    // Said once for each lock, with apt's words on who holds it.
    for (const std::string& lock : {state + "/lists/lock", state + "/dpkg/lock-frontend"}) {
        const std::string said = "install-deps.sh: the package manager is busy (Could not get lock " + lock +
                                 ". It is held by process ";
        EXPECT_NE(output.find(said), std::string::npos) << output;
        EXPECT_EQ(output.find(said), output.rfind(said)) << output;
    }
}

} // namespace
