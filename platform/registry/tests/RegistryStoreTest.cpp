// The store file: writers in several processes, a malformed file, edits from outside, and
// where the file lives.

#include "platform/registry/tests/RegTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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

// The settings of a relay with two accounts, as the store holds them: the keys in the order the
// store writes them, the accounts near the end.
void WriteRelaySettings()
{
    HKEY product = CreateKey("Software\\Zantor\\Quorvex");
    ASSERT_EQ(SetBytes(product, "Install Directory", REG_SZ, std::string("/opt/quorvex\0", 13)), ERROR_SUCCESS);
    ASSERT_EQ(SetBytes(product, "LogSizeLimit", REG_DWORD, std::string("\x40\0\0\0", 4)), ERROR_SUCCESS);
    RegCloseKey(product);
    for (const char* server : {"mail.example.com", "pop.example.org"}) {
        HKEY account = CreateKey(std::string("Software\\Zantor\\Quorvex\\Services\\Servers\\POP3\\") + server);
        ASSERT_EQ(SetBytes(account, "Account", REG_SZ, std::string("alice\0", 6)), ERROR_SUCCESS);
        ASSERT_EQ(SetBytes(account, "Password", REG_BINARY, std::string("\x9e\x9d\x9c", 3)), ERROR_SUCCESS);
        RegCloseKey(account);
    }
    HKEY ports = CreateKey("Software\\Zantor\\Quorvex\\Services\\SocketPorts");
    ASSERT_EQ(SetBytes(ports, "POP3", REG_DWORD, std::string("\x6e\0\0\0", 4)), ERROR_SUCCESS);
    RegCloseKey(ports);
}

TEST(RegistryStore, AStoreCutAtAnyLineEndIsRefusedAndNeverWrittenOver)
{
    ASSERT_NO_FATAL_FAILURE(WriteRelaySettings());
    const std::string path = qv::registry::StorePath();
    const std::string whole = qv::test::ReadFile(path);
    ASSERT_TRUE(whole.ends_with("\n; End of the Quorvex registry store\n")) << whole;

    // Cut after each of its lines but the last, and to nothing: also between two keys, where
    // what is left is well-formed .reg text.
    std::vector<std::size_t> cuts = {0};
    for (std::size_t lf = whole.find('\n'); lf + 1 < whole.size(); lf = whole.find('\n', lf + 1))
        cuts.push_back(lf + 1);
    testing::internal::CaptureStderr();
    for (std::size_t cut : cuts) {
        const std::string text = whole.substr(0, cut);
        SCOPED_TRACE("cut after byte " + std::to_string(cut));
        qv::test::WriteFile(path, text);
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex", 0, KEY_READ, &key), ERROR_BADDB);
        const std::string error = qv::registry::StoreError();
        // Its last line with text (or line 1): where the store stops.
        const std::size_t lastLine = std::max<std::size_t>(1, std::count(text.begin(), text.end(), '\n') -
                                                                   (text.ends_with("\n\n") ? 1 : 0));
        EXPECT_TRUE(error.starts_with(path + ":" + std::to_string(lastLine) + ": ")) << error;
        EXPECT_TRUE(error.ends_with("it was cut short") || error.find("the file is empty") != std::string::npos)
            << error;
        // No change is written over it, and the next start reads it as cut as it is.
        EXPECT_EQ(SetBytes(HKEY_LOCAL_MACHINE, "v", REG_SZ, std::string("1\0", 2)), ERROR_BADDB);
        std::string importError;
        EXPECT_EQ(qv::registry::ImportText("REGEDIT4\n\n[HKEY_USERS\\X]\n", &importError), ERROR_BADDB);
        EXPECT_EQ(qv::test::ReadFile(path), text);
    }
    (void)testing::internal::GetCapturedStderr();

    qv::test::WriteFile(path, whole);
    HKEY account = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Services\\Servers\\POP3\\pop.example.org",
                            0, KEY_READ, &account),
              ERROR_SUCCESS);
    EXPECT_EQ(QueryBytes(account, "Account"), std::string("alice\0", 6));
    RegCloseKey(account);
}

TEST(RegistryStore, AStoreWithoutMarksIsTakenOnceAndWrittenBackWithThem)
{
    const std::string path = qv::registry::StorePath();
    const std::string key = "[HKEY_LOCAL_MACHINE\\Software\\Zantor]\n\"Kept\"=\"yes\"\n";
    const std::string marked = "REGEDIT4\n; Quorvex registry store: whole only with its end line\n\n"
                               "[HKEY_LOCAL_MACHINE\\Software]\n\n" +
                               key + "\n; End of the Quorvex registry store\n";
    struct Case {
        const char* label;
        std::string text;
        bool taken;
    } cases[] = {
        {"as the earlier versions wrote it", "REGEDIT4\n\n" + key + "\n", true},
        {"written by a person", "REGEDIT4\n" + key, true},
        {"with CR LF line breaks", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Zantor]\r\n\"Kept\"=\"yes\"\r\n", true},
        {"with the first mark only", "REGEDIT4\n; Quorvex registry store: whole only with its end line\n\n" + key, false},
        {"stopping after its first line", "REGEDIT4\n", false},
        {"cut in its last line", "REGEDIT4\n\n" + key.substr(0, key.size() - 1), false},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        qv::test::WriteFile(path, c.text);
        HKEY opened = nullptr;
        const LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor", 0, KEY_READ, &opened);
        if (!c.taken) {
            EXPECT_EQ(rc, ERROR_BADDB);
            EXPECT_EQ(qv::test::ReadFile(path), c.text);
            continue;
        }
        ASSERT_EQ(rc, ERROR_SUCCESS) << qv::registry::StoreError();
        EXPECT_EQ(QueryBytes(opened, "Kept"), std::string("yes\0", 4));
        RegCloseKey(opened);
        // Taken once: the reading wrote it back with its marks, so a later cut is seen.
        EXPECT_EQ(qv::test::ReadFile(path), marked);
    }
    (void)testing::internal::GetCapturedStderr();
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
    // A write keeps both (in a store with its marks: AStoreWithoutMarksIsTakenOnce...).
    ASSERT_EQ(SetBytes(key, "Later", REG_SZ, std::string("3\0", 2)), ERROR_SUCCESS);
    EXPECT_EQ(qv::test::ReadFile(qv::registry::StorePath()),
              "REGEDIT4\n; Quorvex registry store: whole only with its end line\n\n[HKEY_LOCAL_MACHINE\\Software]\n\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Outside]\n\"Mine\"=\"1\"\n\"Theirs\"=dword:00000002\n\"Later\"=\"3\"\n\n"
              "; End of the Quorvex registry store\n");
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
