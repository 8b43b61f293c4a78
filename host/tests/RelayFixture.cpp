#include "RelayFixture.h"

#include "mailstore/CDBEnvironment.h"
#include "mailstore/DatabaseSettings.h"
#include "platform/testsupport/TestSupport.h"
#include "printing/printworker/tests/PrintWorkerTestSupport.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace mainroad {

namespace {

using namespace std::chrono_literals;

// The tests' settings on top of the README's: the local POP3 server on a free port; mail checked
// only when asked (so the check is the one posted by qvctl); the DeleteEmail schedule armed a
// second after the start and run every minute; every step in the log, kept whole (1 MB), which is
// then searched for passwords; and no dialling, since a test machine need not have a route beyond loopback (the
// named library does not exist, so Remote Access counts as not installed).
std::string TestSettings(unsigned port)
{
    char portValue[16];
    std::snprintf(portValue, sizeof portValue, "%08x", port);
    const std::string key = "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex";
    return "REGEDIT4\n\n" + key + "]\n\"StartupDelay\"=dword:00000001\n\"VerboseLog\"=hex:01\n\"LogSizeLimit\"=dword:00000400\n\n" +
           key +
           "\\Services\\SocketPorts]\n\"POP3\"=dword:" + portValue + "\n\n" + key +
           "\\Schedule\\PullEmail]\n\"Suspend\"=dword:00000001\n\n" + key +
           "\\Schedule\\DeleteEmail]\n\"Interval\"=hex:01,00\n\"DeleteDelay\"=dword:00000000\n\n" + key +
           "\\DUN]\n\"RasLibrary\"=\"no-remote-access.so\"\n";
}

std::string RunTag()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(getpid()) + "-" + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace

void RelayFixture::Prepare(qv::test::Backend backend, const std::string& serverAddress, bool stls)
{
    m_tag = RunTag();
    PrepareEnvironment();
    m_dovecot.AddUser(kUser, kPassword);
    if (stls) {
        m_authority = std::make_unique<qv::test::TestCertificateAuthority>();
        const auto certificate = m_authority->Issue("pop", "IP:" + serverAddress);
        m_dovecot.UseCertificate(certificate.certificate, certificate.key);
        m_authority->Trust();
    }
    std::string why;
    if (!m_dovecot.Start(&why))
        GTEST_SKIP() << why;
    InstallRelay(backend, serverAddress, kUser, kPassword);
}

void RelayFixture::PrepareEnvironment()
{
    // A registry store of this test's own, also when several tests run in one process.
    setenv("QUORVEX_REGISTRY", (qv::test::MakeTempDir("registry") + "/registry.reg").c_str(), 1);
    // The relay prints on the default printer, the test printer.
    unsetenv("QUORVEX_PRINT_TO_PDF");
    unsetenv("QUORVEX_PRINTER");
    // No display, also when the tests run on a desktop: the relay and its console never show a
    // window nor wait for an answer (a message box takes its default answer).
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

void RelayFixture::InstallRelay(qv::test::Backend backend, const std::string& serverAddress, const std::string& user,
                                const std::string& password)
{
    if (m_tag.empty())
        m_tag = RunTag();
    std::string why;
    std::string postgresSection;
    if (backend == qv::test::Backend::Postgres) {
        // A database of its own made from the PostgreSQL schema; the test's odbc.ini names it.
        m_postgres = std::make_unique<qv::test::TestDatabase>(backend);
        QV_START_TEST_DATABASE(*m_postgres);
        postgresSection = DataSourceSection(m_postgres->OdbcIniPath(), "Quorvex");
        ASSERT_FALSE(postgresSection.empty());
    } else {
        setenv("ODBCINI", (qv::test::MakeTempDir("odbc") + "/odbc.ini").c_str(), 1);
        ASSERT_TRUE(qv::test::UseTestOdbcDrivers());
    }

    ASSERT_TRUE(m_install.Install(&why)) << why;
    m_local = {FreeLoopbackPort(), user, password};
    const std::string readme = ReadmeSettings();
    ASSERT_FALSE(readme.empty()) << "the README shows the settings as .reg text";
    ASSERT_TRUE(m_install.AddAccount(serverAddress, user, password, &why)) << why;
    ASSERT_TRUE(m_install.Import(readme, &why)) << why;
    ASSERT_TRUE(m_install.Import(TestSettings(m_local.port), &why)) << why;
    if (m_postgres) {
        // The user's step: the data source "Quorvex" names the PostgreSQL database.
        ASSERT_TRUE(UseDataSource(std::getenv("ODBCINI"), "Quorvex", postgresSection));
    }
    // scripts/run-relay.sh installs again at every start: settings, account and data source stay.
    ASSERT_TRUE(m_install.Install(&why)) << why;
    if (m_postgres) {
        ASSERT_EQ(DataSourceSection(std::getenv("ODBCINI"), "Quorvex"), postgresSection);
    }

    // The host creates the real configuration console, the one the install step registered.
    EXPECT_EQ(m_install.ConsoleLibrary(), m_install.Path("libSetupConsole.so"));

    if (!m_postgres) {
        // The test reads the installed SQLite mail store through a data source of its own name,
        // one per test: unixODBC keeps what it read of a data source (for 20 seconds, and the
        // driver of a name it has connected for the life of the process), each test's store is
        // another file, and a later test of this process may connect "Quorvex" to PostgreSQL.
        const std::string odbcIni = std::getenv("ODBCINI");
        std::string section = DataSourceSection(odbcIni, "Quorvex");
        ASSERT_EQ(section.rfind("[Quorvex]", 0), 0u) << section;
        std::string name = "QuorvexTest" + m_tag;
        std::erase(name, '-');
        section.replace(0, std::strlen("[Quorvex]"), "[" + name + "]");
        ASSERT_TRUE(UseDataSource(odbcIni, name, section));
        qv::test::ForgetOdbcSettings();
        const qv::db::DatabaseSettings settings = qv::db::ReadDatabaseSettings();
        ASSERT_TRUE(CDBEnvironment::DBStartup(name.c_str(), settings.user.c_str(), settings.password.c_str()))
            << "the installed SQLite mail store";
        m_environment = true;
    }
}

void RelayFixture::TearDown()
{
    if (m_relay && m_relay->WaitExit(std::chrono::milliseconds(0)) == -1) {
        m_install.Qvctl("close");
        m_relay->WaitExit(30s);
    }
    m_relay.reset();
    if (m_environment)
        CDBEnvironment::DBShutdown();
    m_postgres.reset();
}

void RelayFixture::Deliver(const std::vector<TestMail>& mail)
{
    for (const TestMail& message : mail)
        m_dovecot.Deliver(kUser, message.text);
}

void RelayFixture::StartRelay()
{
    // As the README starts the installed relay again, in the environment it names (the test's
    // registry store, data-source file and runtime folder).
    const std::vector<std::string> command = m_install.StartCommand();
    ASSERT_FALSE(command.empty()) << "the README shows the command that starts the installed relay";
    m_relay = std::make_unique<hosttest::ChildProcess>(command);
    ASSERT_TRUE(m_relay->Started());
    ASSERT_TRUE(m_install.WaitRunning(30s)) << m_install.LogText();
}

void RelayFixture::CheckMailNow(std::size_t n)
{
    ASSERT_EQ(m_install.Qvctl("checkmail"), 0);
    ASSERT_TRUE(m_install.WaitForLog("---- Pop transaction and mail processing complete", n, 120s))
        << m_install.LogText();
}

int RelayFixture::CloseRelay()
{
    if (m_install.Qvctl("close") != 0)
        return -1;
    return m_relay->WaitExit(30s);
}

void RelayFixture::ExpectNoErrorLogged(const std::vector<std::string>& expectedWarnings) const
{
    // Lines are "date time level source\ttext"; the level word starts at column 18. Warnings
    // count too: with the README's settings the relay has nothing to warn of (the console, for
    // one, warns when the set-up wizard is due and cannot be shown) but what the test caused.
    for (const std::string& line : m_install.LogLinesWith("\t")) {
        bool expected = std::any_of(expectedWarnings.begin(), expectedWarnings.end(),
                                    [&line](const std::string& text) { return line.find(text) != std::string::npos; });
        if (line.size() > 26 && line.compare(18, 8, "Warning ") == 0 && !expected) {
            ADD_FAILURE() << line;
        }
        if (line.size() > 24 && line.compare(18, 6, "Error ") == 0) {
            ADD_FAILURE() << line;
        }
    }
}

std::vector<std::string> Sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::vector<std::string> DeliveredTexts(const std::vector<TestMail>& mail, bool crlf)
{
    std::vector<std::string> texts;
    for (const TestMail& message : mail)
        texts.push_back(crlf ? pw_test::Crlf(AsDelivered(message)) : AsDelivered(message));
    return Sorted(texts);
}

} // namespace mainroad
