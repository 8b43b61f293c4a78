#include "TestDatabase.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/DatabaseSettings.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace qv::test {

namespace {

constexpr const char* kProductKey = "Software\\Zantor\\Quorvex";
constexpr const char* kDataSource = "Quorvex";
constexpr const char* kAdminDataSource = "QuorvexTestAdmin";
constexpr const char* kPgUser = "quorvex";

std::string PgPort()
{
    const char* port = std::getenv("QUORVEX_TEST_PGPORT");
    return port && *port ? port : "55432";
}

void SetProductString(const char* name, const std::string& value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

std::string ReadProductString(const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    char buffer[4096] = {};
    DWORD size = sizeof buffer - 1;
    DWORD type = 0;
    LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(buffer) : std::string();
}

// The statements of a schema file: comment lines dropped, each statement ending at a line that
// ends in ";".
std::vector<std::string> SchemaStatements(const std::string& text)
{
    std::vector<std::string> statements;
    std::istringstream lines(text);
    std::string line, statement;
    while (std::getline(lines, line)) {
        std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line.compare(start, 2, "--") == 0)
            continue;
        std::size_t end = line.find_last_not_of(" \t\r");
        statement += line.substr(0, end + 1);
        if (line[end] == ';') {
            statement.pop_back();
            statements.push_back(statement);
            statement.clear();
        } else {
            statement += "\n";
        }
    }
    return statements;
}

// A name no other test program uses at the same time. One name per process: ODBC drivers keep
// what they read of a data source, so its settings must not change while the process runs.
const std::string& ProcessDatabaseName()
{
    static const std::string name = [] {
        std::random_device random;
        return "qvtest_" + std::to_string(getpid()) + "_" + std::to_string(random() % 1000000);
    }();
    return name;
}

// Runs statements on a data source through the mail store's own connection class, with the
// environment started for the purpose and shut down again.
bool RunOnDataSource(const char* dataSource, const std::vector<std::string>& statements, std::string* error)
{
    if (!CDBEnvironment::DBStartup(dataSource, kPgUser, "")) {
        *error = "cannot start the ODBC environment";
        return false;
    }
    bool ok = true;
    {
        CDBConnection connection;
        if (!connection.IsConnected()) {
            *error = std::string("cannot connect to the data source ") + dataSource;
            ok = false;
        }
        for (std::size_t i = 0; ok && i < statements.size(); ++i)
            if (!connection.DBExecute(statements[i].c_str())) {
                *error = "statement failed (see the log): " + statements[i];
                ok = false;
            }
    }
    CDBEnvironment::DBShutdown();
    return ok;
}

} // namespace

// The system's ODBC drivers again, each kept loaded once loaded (DontDLClose). The driver
// manager otherwise unloads a driver with its last connection, and what the driver leaves
// allocated then lies in a library that is gone, beyond the leak checker's suppressions
// (scripts/lsan.supp). The SQLite driver likewise loads and unloads the ODBC installer library
// for every connection; holding it here keeps it in place as well.
bool UseTestOdbcDrivers()
{
    static void* const installer = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_GLOBAL);
    (void)installer;
    std::string drivers = ReadFile("/etc/odbcinst.ini");
    std::string kept;
    std::istringstream lines(drivers);
    std::string line;
    while (std::getline(lines, line)) {
        kept += line + "\n";
        if (line.find('[') == 0)
            kept += "DontDLClose=1\n";
    }
    std::string dir = TestDir() + "/odbcsys";
    std::filesystem::create_directories(dir);
    WriteFile(dir + "/odbcinst.ini", kept);
    setenv("ODBCSYSINI", dir.c_str(), 1);
    ForgetOdbcSettings();
    return !drivers.empty();
}

const char* BackendName(Backend backend)
{
    return backend == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

void PrintTo(Backend backend, std::ostream* out)
{
    *out << BackendName(backend);
}

TestDatabase::TestDatabase(Backend backend) : m_backend(backend) {}

TestDatabase::~TestDatabase()
{
    Stop();
}

std::string TestDatabase::LogPath() const
{
    return ReadProductString("Install Directory") + "/Quorvex log.txt";
}

bool TestDatabase::Start()
{
    // The same folder, file and database name for every start in this process (see
    // ProcessDatabaseName); the last database is gone by now.
    m_dir = TestDir() + "/database";
    std::filesystem::create_directories(m_dir);
    std::filesystem::remove(m_dir + "/quorvex.db");
    SetProductString("Install Directory", MakeTempDir("install"));
    if (!UseTestOdbcDrivers()) {
        m_error = "no ODBC drivers registered in /etc/odbcinst.ini (install unixodbc and libsqliteodbc)";
        return false;
    }
    if (!WriteDataSources())
        return false;
    if (m_backend == Backend::Postgres && !CreatePostgresDatabase())
        return false;
    if (!ApplySchema())
        return false;
    WriteSettings();
    if (!CDBEnvironment::DBStartupFromSettings()) {
        m_error = "CDBEnvironment::DBStartupFromSettings failed";
        return false;
    }
    m_started = true;
    return true;
}

void TestDatabase::Stop()
{
    ReleaseEnvironment();
    DropPostgresDatabase();
}

void TestDatabase::ReleaseEnvironment()
{
    if (m_started) {
        CDBEnvironment::DBShutdown();
        m_started = false;
    }
}

bool TestDatabase::WriteDataSources()
{
    m_odbcIni = m_dir + "/odbc.ini";
    std::ofstream ini(m_odbcIni);
    if (m_backend == Backend::Sqlite) {
        ini << "[" << kDataSource << "]\nDriver=SQLite3\nDatabase=" << m_dir
            << "/quorvex.db\nFKSupport=1\nTimeout=60000\nSyncPragma=OFF\n";
    } else {
        m_pgDatabase = ProcessDatabaseName();
        for (const std::string& dsn : {std::string(kAdminDataSource), std::string(kDataSource)})
            ini << "[" << dsn << "]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=" << PgPort()
                << "\nDatabase=" << (dsn == kDataSource ? m_pgDatabase : "postgres") << "\nUsername=" << kPgUser
                << "\nConnSettings=SET client_encoding TO SQL_ASCII\n\n";
    }
    ini.close();
    if (!ini) {
        m_error = "cannot write " + m_odbcIni;
        return false;
    }
    setenv("ODBCINI", m_odbcIni.c_str(), 1);
    ForgetOdbcSettings();
    return true;
}

bool TestDatabase::FetchRowsOneByOne()
{
    return AddSqliteOption("StepAPI=1");
}

bool TestDatabase::TraceDriverCalls(const std::string& path)
{
    return AddSqliteOption("TraceFile=" + path);
}

bool TestDatabase::AddSqliteOption(const std::string& line)
{
    if (m_backend != Backend::Sqlite)
        return false;
    std::ofstream ini(m_odbcIni, std::ios::app);
    ini << line << "\n";
    ini.close();
    ForgetOdbcSettings();
    return static_cast<bool>(ini);
}

bool FailReadsAfterRows(CDBConnection& connection, const std::string& table, const std::string& column, int good)
{
    const std::string rows = table + "_rows";
    // The overflow depends on the row, so SQLite evaluates it for the failing rows only.
    const std::string view = "CREATE VIEW " + table + " AS SELECT ID, CASE WHEN (SELECT COUNT(*) FROM " + rows +
                             " r WHERE r.ID < t.ID) < " + std::to_string(good) + " THEN " + column +
                             " ELSE abs(t.ID - t.ID - 9223372036854775807 - 1) END AS " + column + " FROM " + rows +
                             " t ORDER BY ID";
    return connection.DBExecute(("ALTER TABLE " + table + " RENAME TO " + rows).c_str()) == 1 &&
           connection.DBExecute(view.c_str()) == 1;
}

bool TestDatabase::CreatePostgresDatabase()
{
    std::string error;
    if (!RunOnDataSource(kAdminDataSource, {}, &error)) {
        m_unavailable = true;
        m_error = "PostgreSQL test server not reachable on 127.0.0.1:" + PgPort() +
                  " (start it with scripts/services.d/postgres.sh): " + error;
        return false;
    }
    std::string create = "CREATE DATABASE " + m_pgDatabase + " ENCODING 'SQL_ASCII' TEMPLATE template0";
    if (!RunOnDataSource(kAdminDataSource, {create}, &m_error))
        return false;
    m_pgCreated = true;
    return true;
}

bool TestDatabase::ApplySchema()
{
    const char* name = m_backend == Backend::Sqlite ? "sqlite.sql" : "postgresql.sql";
    std::string file = SourceDir() + "/mailstore/schema/" + name;
    std::string text = ReadFile(file);
    if (text.empty()) {
        m_error = "cannot read " + file;
        return false;
    }
    return RunOnDataSource(kDataSource, SchemaStatements(text), &m_error);
}

void TestDatabase::WriteSettings()
{
    SetProductString(qv::db::kDataSourceValue, kDataSource);
    if (m_backend == Backend::Postgres)
        SetProductString(qv::db::kUserValue, kPgUser);
}

void TestDatabase::DropPostgresDatabase()
{
    if (!m_pgCreated)
        return;
    m_pgCreated = false;
    std::string error;
    RunOnDataSource(kAdminDataSource, {"DROP DATABASE IF EXISTS " + m_pgDatabase + " WITH (FORCE)"}, &error);
}

} // namespace qv::test
