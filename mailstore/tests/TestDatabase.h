#pragma once
// A fresh mail-store database for a test program (library QuorvexStoreTestSupport):
//
//     qv::test::TestDatabase db(qv::test::Backend::Sqlite);
//     QV_START_TEST_DATABASE(db);          // skips the test when PostgreSQL is not running
//     CDBConnection conn;                  // the data source "Quorvex" of this database
//
// Start() builds the database from the project's schema (mailstore/schema/*.sql), writes the
// data source "Quorvex" into an odbc.ini of the test's own temporary folder (ODBCINI points at
// it; ODBCSYSINI at a copy of the system's driver list, see UseTestOdbcDrivers), sets the
// database settings of the test's registry store, names a new installation folder there (so
// each start has a log of its own in the temporary folder), and starts the mail store's
// environment (CDBEnvironment::DBStartupFromSettings). Stop() (or the destructor) shuts the
// environment down and drops a PostgreSQL database.
//
// SQLite: a file in the temporary folder. PostgreSQL: a database of its own in the test cluster
// of scripts/services.d/postgres.sh (127.0.0.1, port QUORVEX_TEST_PGPORT or 55432, user
// quorvex), so test programs running at once never meet. One TestDatabase runs at a time in a
// process (they share the data source name and the environment); each Start begins afresh.

#include "platform/testsupport/TestSupport.h"

#include <ostream>
#include <string>

class CDBConnection;

namespace qv::test {

enum class Backend { Sqlite, Postgres };

// "SQLite" or "PostgreSQL", for test names and messages.
const char* BackendName(Backend backend);
// How GoogleTest prints a back end (test parameters).
void PrintTo(Backend backend, std::ostream* out);

// Points ODBCSYSINI at a copy of the system's ODBC driver list whose drivers stay loaded once
// loaded, and keeps the ODBC installer library loaded, so that leaks inside them stay
// attributable (Start does this; tests that use ODBC without a TestDatabase call it first).
// False when the system lists no drivers.
bool UseTestOdbcDrivers();
// (UseTestOdbcDrivers and Start call ForgetOdbcSettings of platform/testsupport; a test that
// points ODBCINI elsewhere itself calls it afterwards.)

class TestDatabase {
public:
    explicit TestDatabase(Backend backend = Backend::Sqlite);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // True when the database is ready and the environment started. False with Error() set
    // otherwise; Unavailable() tells that the back end's server could not be reached.
    bool Start();
    void Stop();
    // Shuts the environment down and keeps the database (until Stop), for a test that starts the
    // environment on a data source of its own and reaches this database only through others.
    void ReleaseEnvironment();

    bool Unavailable() const { return m_unavailable; }
    const std::string& Error() const { return m_error; }
    Backend GetBackend() const { return m_backend; }
    // The shared log file the mail store writes ("Quorvex log.txt" of the installation folder).
    std::string LogPath() const;
    // The odbc.ini that holds the data source.
    const std::string& OdbcIniPath() const { return m_odbcIni; }

    // SQLite: makes the driver read each row when it is fetched (sqliteodbc's StepAPI=1) instead
    // of every row at once when the statement runs, for the connections made from now on: a read
    // error can then come after some rows were fetched (as with psqlODBC's UseDeclareFetch=1).
    bool FetchRowsOneByOne();
    // SQLite: makes the driver write the SQLite calls it makes into the file (sqliteodbc's
    // TraceFile), for the connections made from now on.
    bool TraceDriverCalls(const std::string& path);

private:
    bool WriteDataSources();
    // Appends the line (an option of the SQLite data source) to the odbc.ini.
    bool AddSqliteOption(const std::string& line);
    bool CreatePostgresDatabase();
    bool ApplySchema();
    void DropPostgresDatabase();
    void WriteSettings();

    Backend m_backend;
    std::string m_dir;
    std::string m_odbcIni;
    std::string m_pgDatabase;
    std::string m_error;
    bool m_unavailable = false;
    bool m_started = false;
    bool m_pgCreated = false;
};

// SQLite: makes reading column of table fail from the row after the first good ones on (in the
// order of ID): the table is renamed and a view of its name gives ID and column, the column's
// value replaced by an integer overflow from that row on. Only SELECTs of those two columns work
// then. With FetchRowsOneByOne the error comes at that row's Fetch, after the good rows.
bool FailReadsAfterRows(CDBConnection& connection, const std::string& table, const std::string& column, int good);

} // namespace qv::test

// Starts db; skips the current test when its server is not running, fails it when the
// database cannot be built.
#define QV_START_TEST_DATABASE(db)                                                                 \
    do {                                                                                           \
        if (!(db).Start()) {                                                                       \
            if ((db).Unavailable())                                                                \
                GTEST_SKIP() << (db).Error();                                                      \
            FAIL() << (db).Error();                                                                \
        }                                                                                          \
    } while (0)
