// The install step, run as a user runs it: into a fresh folder, then again over it.
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <cstdio>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string InstallDirectoryValue()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    char value[4096] = {};
    DWORD size = sizeof value;
    DWORD type = 0;
    LONG rc = RegQueryValueExA(key, "Install Directory", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(value) : "<no value>";
}

// A REG_SZ value's text; "" when it cannot be read.
std::string TextValue(HKEY root, const std::string& keyName, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "";
    char value[4096] = {};
    DWORD size = sizeof value - 1;
    DWORD type = 0;
    LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(value) : "";
}

// A port of 127.0.0.1 that nothing listens on now, as the .reg DWORD text of eight hex digits.
std::string FreePortValue()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    unsigned port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        close(fd);
    char text[16];
    std::snprintf(text, sizeof text, "%08x", port);
    return text;
}

int RunInstall(const std::string& target, std::string* output)
{
    const std::string odbcIni = qv::test::TestDir() + "/odbc.ini";
    return qv::test::RunProgram({qv::test::SourceDir() + "/scripts/install-quorvex.sh", qv::test::BinDir(), target},
                                {"ODBCINI=" + odbcIni}, output);
}

} // namespace

TEST(InstallStep, MakesTheFoldersCopiesTheProgramsAndNamesTheFolder)
{
    const std::string target = qv::test::TestDir() + "/Quorvex Home";
    std::string output;
    ASSERT_EQ(RunInstall(target, &output), 0) << output;

    EXPECT_TRUE(fs::is_directory(target + "/Messages/Incoming"));
    EXPECT_TRUE(fs::is_directory(target + "/Messages/Body"));
    EXPECT_TRUE(fs::exists(target + "/qvregedit"));
    EXPECT_TRUE(fs::exists(target + "/regsvr"));
    EXPECT_TRUE(fs::exists(target + "/libQuorvexPlatform.so"));
    EXPECT_EQ(InstallDirectoryValue(), target);
}

TEST(InstallStep, RunningItTwiceKeepsStoredMailAndSettings)
{
    const std::string target = qv::test::TestDir() + "/twice";
    std::string output;
    ASSERT_EQ(RunInstall(target, &output), 0) << output;
    qv::test::WriteFile(target + "/Messages/Incoming/12345", "Subject: kept\r\n\r\nbody\r\n.\r\n");

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD delay = 45;
    ASSERT_EQ(RegSetValueExA(key, "StartupDelay", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&delay), sizeof delay),
              ERROR_SUCCESS);
    RegCloseKey(key);

    ASSERT_EQ(RunInstall(target, &output), 0) << output;
    EXPECT_EQ(qv::test::ReadFile(target + "/Messages/Incoming/12345"), "Subject: kept\r\n\r\nbody\r\n.\r\n");

    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD value = 0;
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueExA(key, "StartupDelay", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(value, 45u);
}

TEST(InstallStep, RegistersEveryWebMailServiceThatWasBuilt)
{
    ASSERT_TRUE(fs::exists(qv::test::BinDir() + "/libKestrel.so")) << "the web-mail plug-ins are built first";
    const std::string target = qv::test::TestDir() + "/webmail";
    std::string output;
    ASSERT_EQ(RunInstall(target, &output), 0) << output;

    for (const std::string service : {"Kestrel", "Osprey", "Plover"}) {
        if (!fs::exists(qv::test::BinDir() + "/lib" + service + ".so"))
            continue; // a plug-in this build does not make
        const std::string serviceKey = "Software\\Zantor\\Quorvex\\Services\\Servers\\" + service;
        const std::string clsid = TextValue(HKEY_LOCAL_MACHINE, serviceKey, "Class");
        ASSERT_EQ(clsid.size(), 38u) << service << ": the install step registers its mail service";
        EXPECT_EQ(TextValue(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32", nullptr),
                  target + "/lib" + service + ".so")
            << service << ": the installed library, not the build's";
        EXPECT_EQ(TextValue(HKEY_CLASSES_ROOT, service + "Pull\\CLSID", nullptr), clsid) << service;
    }
}

// The person the welcome message is addressed to: the account database's full name and a
// stated default address, unless given; what is stored is kept at the next install.
TEST(InstallStep, WritesTheUserInfoOfTheWelcomeMessage)
{
    const std::string target = qv::test::TestDir() + "/userinfo";
    std::string output;
    ASSERT_EQ(RunInstall(target, &output), 0) << output;
    const std::string key = "Software\\Zantor\\Quorvex\\UserInfo";
    const passwd* account = getpwuid(geteuid());
    ASSERT_NE(account, nullptr);
    std::string fullName = account->pw_gecos ? account->pw_gecos : "";
    fullName = fullName.substr(0, fullName.find(','));
    EXPECT_EQ(TextValue(HKEY_LOCAL_MACHINE, key, "User"), fullName.empty() ? account->pw_name : fullName);
    EXPECT_EQ(TextValue(HKEY_LOCAL_MACHINE, key, "Email"), std::string(account->pw_name) + "@localhost");

    const std::string odbcIni = qv::test::TestDir() + "/odbc.ini";
    const std::vector<std::string> install = {qv::test::SourceDir() + "/scripts/install-quorvex.sh",
                                              qv::test::BinDir(), target};
    ASSERT_EQ(qv::test::RunProgram(install,
                                   {"ODBCINI=" + odbcIni, "QUORVEX_USER_NAME=Ann \"Q\" Example",
                                    "QUORVEX_EMAIL=ann@example.org"},
                                   &output),
              0)
        << output;
    EXPECT_EQ(TextValue(HKEY_LOCAL_MACHINE, key, "User"), "Ann \"Q\" Example");
    EXPECT_EQ(TextValue(HKEY_LOCAL_MACHINE, key, "Email"), "ann@example.org");
    ASSERT_EQ(RunInstall(target, &output), 0) << output;
    EXPECT_EQ(TextValue(HKEY_LOCAL_MACHINE, key, "User"), "Ann \"Q\" Example") << "kept";
    EXPECT_EQ(TextValue(HKEY_LOCAL_MACHINE, key, "Email"), "ann@example.org") << "kept";
}

// Without ODBCINI the data source goes where unixODBC reads it for this user, the home folder of
// the account database, also when HOME names another folder (sudo, a changed HOME). The test
// lays a folder of its own over that home folder in a mount namespace of its own, so that the
// real odbc.ini of the user who runs it is never touched.
TEST(InstallStep, WritesTheDataSourceWhereUnixOdbcReadsItWhateverHomeSays)
{
    if (qv::test::RunProgram({"unshare", "-m", "true"}) != 0)
        GTEST_SKIP() << "no mount namespace can be made here (unshare -m needs root)";
    const passwd* account = getpwuid(geteuid());
    ASSERT_NE(account, nullptr);
    const std::string accountHome = qv::test::MakeTempDir("account-home");
    const std::string otherHome = qv::test::MakeTempDir("other-home");
    const std::string target = qv::test::TestDir() + "/unixodbc";
    const std::string script =
        "set -e; mount --bind \"$1\" \"$2\"; unset ODBCINI; \"$3\" \"$4\" \"$5\"; odbcinst -q -s -n Quorvex";
    std::string output;
    ASSERT_EQ(qv::test::RunProgram({"unshare", "-m", "sh", "-c", script, "sh", accountHome, account->pw_dir,
                                    qv::test::SourceDir() + "/scripts/install-quorvex.sh", qv::test::BinDir(), target},
                                   {"HOME=" + otherHome},
                                   &output),
              0)
        << output;
    EXPECT_NE(qv::test::ReadFile(accountHome + "/.odbc.ini").find("Database=" + target + "/quorvex.db"),
              std::string::npos)
        << output;
    EXPECT_FALSE(fs::exists(otherHome + "/.odbc.ini"));
    // unixODBC itself finds the data source there.
    EXPECT_NE(output.find("Driver=SQLite3"), std::string::npos) << output;
}

// The README's steps for a mail store on PostgreSQL, as a user follows them on a machine where
// "apt-get install postgresql" made its first cluster: a log-on role with a password, a database
// it owns, the schema, the data source and the two settings. The relay then starts (it does not
// without its store) and keeps its messages there. The role and the database are dropped again.
TEST(InstallStep, ThePostgreSqlStepsOfTheReadmeGiveARelayItsStore)
{
    if (qv::test::RunProgram({"sh", "-c", "command -v pg_lsclusters && id postgres"}) != 0)
        GTEST_SKIP() << "PostgreSQL is not installed (scripts/install-deps.sh installs it)";
    const std::string target = qv::test::TestDir() + "/pg";
    std::string output;
    ASSERT_EQ(RunInstall(target, &output), 0) << output;
    const std::string password = "Pw of the test 7";
    // Each README line as it stands, with the answers a user types at createuser's prompts, and
    // the role and database dropped first in case an earlier run left them.
    const std::string steps =
        "set -e\n"
        "service postgresql start >/dev/null\n"
        "su postgres -c 'dropdb --if-exists quorvex; dropuser --if-exists quorvex'\n"
        "printf '%s\\n%s\\n' \"$PW\" \"$PW\" | setsid su postgres -c 'createuser --pwprompt quorvex'\n"
        "su postgres -c 'createdb -E SQL_ASCII -T template0 -O quorvex quorvex'\n"
        "PGPASSWORD=$PW psql -q -h 127.0.0.1 -U quorvex -d quorvex -f \"$INSTALL/schema/postgresql.sql\"\n";
    ASSERT_EQ(qv::test::RunProgram({"sh", "-c", steps}, {"PW=" + password, "INSTALL=" + target}, &output), 0)
        << output;
    const std::string port = [] {
        std::string text;
        qv::test::RunProgram({"sh", "-c", "pg_lsclusters -h | awk '$2 == \"main\" { print $3; exit }'"}, {}, &text);
        return text.substr(0, text.find('\n'));
    }();
    ASSERT_FALSE(port.empty());
    const std::string odbcIni = qv::test::TestDir() + "/odbc.ini";
    qv::test::WriteFile(odbcIni, "[Quorvex]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=" + port +
                                     "\nDatabase=quorvex\nConnSettings=SET client_encoding TO SQL_ASCII\n");
    qv::test::WriteFile(qv::test::TestDir() + "/pg.reg",
                        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex]\n\"DatabaseUser\"=\"quorvex\"\n"
                        "\"DatabasePassword\"=\"" + password + "\"\n\n"
                        "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services]\n\"RunWizard\"=hex:00\n\n"
                        "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\SocketPorts]\n"
                        "\"POP3\"=dword:" + FreePortValue() + "\n");
    ASSERT_EQ(qv::test::RunProgram({target + "/qvregedit", "import", qv::test::TestDir() + "/pg.reg"}), 0);
    // The install step keeps the data source now that it names another driver.
    ASSERT_EQ(RunInstall(target, &output), 0) << output;
    EXPECT_NE(qv::test::ReadFile(odbcIni).find("Driver=PostgreSQL Unicode"), std::string::npos);

    // The relay starts on that store, checks mail and closes.
    const std::string runtime = qv::test::MakeTempDir("runtime");
    const std::vector<std::string> env = {"ODBCINI=" + odbcIni, "QUORVEX_RUNTIME_DIR=" + runtime};
    std::string relayOutput;
    std::thread relay([&] { qv::test::RunProgram({target + "/Quorvex"}, env, &relayOutput); });
    bool running = false;
    for (int i = 0; i < 300 && !running; ++i) {
        running = qv::test::RunProgram({target + "/qvctl", "running"}, env) == 0;
        if (!running)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (running) {
        EXPECT_EQ(qv::test::RunProgram({target + "/qvctl", "checkmail", "--wait"}, env), 0);
        EXPECT_EQ(qv::test::RunProgram({target + "/qvctl", "close"}, env), 0);
    }
    relay.join();
    EXPECT_TRUE(running) << relayOutput << qv::test::ReadFile(target + "/Quorvex log.txt");
    const std::string log = qv::test::ReadFile(target + "/Quorvex log.txt");
    EXPECT_EQ(log.find(password), std::string::npos) << "the password never reaches the log";
    EXPECT_EQ(log.find(" Error "), std::string::npos) << log;
    // The tables are the role's own.
    std::string owners;
    EXPECT_EQ(qv::test::RunProgram({"su", "postgres", "-c",
                                    "psql -At -d quorvex -c \"SELECT DISTINCT tableowner FROM pg_tables WHERE "
                                    "schemaname = 'public'\""},
                                   {}, &owners),
              0);
    EXPECT_EQ(owners, "quorvex\n");
    // The store holds its ID, and the relay counted its start there.
    std::string identity;
    EXPECT_EQ(qv::test::RunProgram({"su", "postgres", "-c",
                                    "psql -At -d quorvex -c \"SELECT length(ID), starts FROM StoreIdentity\""},
                                   {}, &identity),
              0);
    EXPECT_EQ(identity, "32|1\n");
    EXPECT_EQ(qv::test::RunProgram({"su", "postgres", "-c", "dropdb quorvex && dropuser quorvex"}), 0);
}
