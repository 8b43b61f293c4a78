// The store file: writers in several processes, a malformed file, edits from outside, and
// where the file lives.

#include "platform/registry/tests/RegTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

using namespace qv::registry::test;

namespace {

constexpr int kWritesPerProcess = 200;

// The child's work: kWritesPerProcess values of its own, each its own change of the store.
[[noreturn]] void WriteValues(int process, int startFd)
{
    char go;
    const bool started = read(startFd, &go, 1) == 0; // the parent closes the pipe: start
    HKEY key = nullptr;
    int failures = started ? 0 : 1;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Race", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != 0)
        _exit(2);
    for (int i = 0; i < kWritesPerProcess; ++i) {
        const std::string name = std::string("p").append(std::to_string(process)).append("-").append(std::to_string(i));
        failures += SetBytes(key, name.c_str(), REG_DWORD, std::string(4, static_cast<char>(i))) != ERROR_SUCCESS;
    }
    _exit(failures == 0 ? 0 : 1);
}

std::string Bad(const std::string& path, int line, const std::string& message)
{
    return path + ":" + std::to_string(line) + ": " + message;
}

} // namespace

TEST(RegistryStore, TwoProcessesWritingAtOnceLoseNothing)
{
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(start[1]);
            WriteValues(p, start[0]);
        }
        children.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Race", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 2u * kWritesPerProcess);
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kWritesPerProcess; ++i) {
            const std::string name = std::string("p").append(std::to_string(p)).append("-").append(std::to_string(i));
            EXPECT_EQ(QueryBytes(key, name.c_str()), std::string(4, static_cast<char>(i))) << name;
        }
    RegCloseKey(key);
}

TEST(RegistryStore, MalformedFileIsReportedAndNeverOverwritten)
{
    const std::string path = qv::registry::StorePath();
    const std::string text = "REGEDIT4\n"
                             "\n"
                             "[HKEY_LOCAL_MACHINE\\Software\\Zantor]\n"
                             "\"Kept\"=\"yes\"\n"
                             "Kept=no quotes\n"
                             "\n";
    qv::test::WriteFile(path, text);

    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor", 0, KEY_READ, &key), ERROR_BADDB);
    const std::string expected = Bad(path, 5, "not a key, value or comment line");
    EXPECT_EQ(qv::registry::StoreError(), expected);
    EXPECT_EQ(SetBytes(HKEY_LOCAL_MACHINE, "v", REG_SZ, std::string("1\0", 2)), ERROR_BADDB);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BADDB);
    EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software"), ERROR_BADDB);
    std::string error;
    EXPECT_EQ(qv::registry::ImportText("REGEDIT4\n\n[HKEY_USERS\\X]\n", &error), ERROR_BADDB);
    EXPECT_EQ(error, expected);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.find(expected), printed.rfind(expected)) << "printed once: " << printed;
    EXPECT_NE(printed.find(expected), std::string::npos);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
    EXPECT_EQ(qv::test::ReadFile(path), text);

    // Mended by hand, the store is used again.
    std::string mended = text;
    mended.replace(mended.find("Kept=no quotes"), 14, "\"Other\"=\"no\"");
    qv::test::WriteFile(path, mended);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(QueryBytes(key, "kept"), std::string("yes\0", 4));
    EXPECT_EQ(qv::registry::StoreError(), "");
    EXPECT_EQ(SetBytes(key, "New", REG_SZ, std::string("1\0", 2)), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST(RegistryStore, AStoreCutShortIsRefusedWithItsLastLine)
{
    // The last value lost digits: still a well-formed dword, but no longer the stored one.
    const std::string path = qv::registry::StorePath();
    const std::string text = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Zantor]\n\"Limit\"=dword:0000";
    qv::test::WriteFile(path, text);
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor", 0, KEY_READ, &key), ERROR_BADDB);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(qv::registry::StoreError(), Bad(path, 4, "the file does not end in a line break: it was cut short"));
    EXPECT_EQ(qv::test::ReadFile(path), text) << "never overwritten";

    qv::test::WriteFile(path, text + "2a\n");
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(QueryBytes(key, "Limit"), std::string("\x2a\0\0\0", 4));
    RegCloseKey(key);
}

TEST(RegistryStore, ChangesFromOutsideAreSeen)
{
    HKEY key = CreateKey("Software\\Outside");
    ASSERT_EQ(SetBytes(key, "Mine", REG_SZ, std::string("1\0", 2)), ERROR_SUCCESS);
    // A person edits the file in place (same inode, other size).
    qv::test::WriteFile(qv::registry::StorePath(), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software]\n\n"
                                                   "[HKEY_LOCAL_MACHINE\\Software\\Outside]\n"
                                                   "\"Mine\"=\"1\"\n\"Theirs\"=dword:00000002\n\n");
    EXPECT_EQ(QueryBytes(key, "Theirs"), std::string("\2\0\0\0", 4));
    // A write keeps both.
    ASSERT_EQ(SetBytes(key, "Later", REG_SZ, std::string("3\0", 2)), ERROR_SUCCESS);
    EXPECT_EQ(qv::test::ReadFile(qv::registry::StorePath()),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software]\n\n[HKEY_LOCAL_MACHINE\\Software\\Outside]\n"
              "\"Mine\"=\"1\"\n\"Theirs\"=dword:00000002\n\"Later\"=\"3\"\n\n");
    // An emptied file is an empty store.
    qv::test::WriteFile(qv::registry::StorePath(), "");
    EXPECT_EQ(RegQueryValueExA(key, "Mine", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    RegCloseKey(key);
}

TEST(RegistryStore, PathComesFromTheEnvironment)
{
    setenv("QUORVEX_REGISTRY", "/x/settings.reg", 1);
    EXPECT_EQ(qv::registry::StorePath(), "/x/settings.reg");
    unsetenv("QUORVEX_REGISTRY");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(qv::registry::StorePath(), "/cfg/quorvex/registry.reg");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(qv::registry::StorePath(), "/home/someone/.config/quorvex/registry.reg");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(qv::registry::StorePath(), "/home/someone/.config/quorvex/registry.reg");
}

TEST(RegistryStore, StoreThatCannotBeWrittenGivesCantWrite)
{
    // Its folder would have to be made inside a plain file: no user, root neither, can.
    const std::string file = qv::test::TestDir() + "/plain-file";
    qv::test::WriteFile(file, "x");
    setenv("QUORVEX_REGISTRY", (file + "/quorvex/registry.reg").c_str(), 1);
    EXPECT_EQ(SetBytes(HKEY_LOCAL_MACHINE, "v", REG_SZ, std::string("1\0", 2)), ERROR_CANTWRITE);
    EXPECT_NE(qv::registry::StoreError().find(file), std::string::npos) << qv::registry::StoreError();
    EXPECT_EQ(RegQueryValueExA(HKEY_LOCAL_MACHINE, "v", nullptr, nullptr, nullptr, nullptr), ERROR_CANTREAD);
}
