// Which mail store a connection reached: one database is one store by every name that reaches it
// (a path spelled otherwise, a link; 127.0.0.1, localhost or the Unix socket), a new database in
// the place of another is another store, a restored older copy of a store is told apart from it,
// a store made before IDs gets one (with what earlier relays recorded under where it was), and a
// role that may not make or write the table still starts. Also: the identities earlier relays
// gave a PostgreSQL store tell clusters of one machine apart over their socket.

#include "StoreTest.h"
#include "TestDatabase.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/StoreIdentity.h"
#include "mailstore/SweepRecord.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* kPgBin = "/usr/lib/postgresql/15/bin";

std::string PgPort()
{
    const char* port = std::getenv("QUORVEX_TEST_PGPORT");
    return port && *port ? port : "55432";
}

// The folder of the test cluster's socket (scripts/services.d/postgres.sh).
std::string PgSocketFolder()
{
    const char* folder = std::getenv("QUORVEX_TEST_PGDIR");
    return folder && *folder ? folder : "/var/lib/quorvex-test-pg";
}

// The value of a setting of the data source "Quorvex" in the odbc.ini at path.
std::string Setting(const std::string& odbcIni, const std::string& key)
{
    std::ifstream in(odbcIni);
    bool ours = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("["))
            ours = line == "[Quorvex]";
        else if (ours && line.starts_with(key + "="))
            return line.substr(key.size() + 1);
    }
    return {};
}

// Runs work on a connection to the data source of settings (a section of its own name in the
// odbc.ini that ODBCINI names: a driver keeps what it read of a name), as user. False when no
// connection can be made.
bool OnDataSource(const std::string& settings, const std::function<void(CDBConnection&)>& work,
                  const std::string& user = "quorvex")
{
    static int sources = 0;
    const std::string name = "Other" + std::to_string(++sources);
    std::ofstream(std::getenv("ODBCINI"), std::ios::app) << "\n[" << name << "]\n" << settings << "\n";
    qv::test::ForgetOdbcSettings();
    bool connected = false;
    if (CDBEnvironment::DBStartup(name.c_str(), user.c_str(), "")) {
        {
            CDBConnection connection;
            connected = connection.IsConnected();
            if (connected)
                work(connection);
        }
        CDBEnvironment::DBShutdown();
    }
    return connected;
}

std::string IdentityOf(const std::string& settings, const std::string& user = "quorvex")
{
    std::string identity = "<no connection>";
    OnDataSource(settings, [&identity](CDBConnection& db) { identity = StoreIdentity(db); }, user);
    return identity;
}

StoreStart StartOf(const std::string& settings, const std::string& messages, const std::string& user = "quorvex")
{
    StoreStart start;
    start.problem = "<no connection>";
    OnDataSource(settings, [&](CDBConnection& db) { start = StartOnStore(db, messages); }, user);
    return start;
}

int Psql(const std::string& database, const std::string& sql)
{
    std::string output;
    return qv::test::RunProgram({"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", PgPort(), "-U",
                                 "quorvex", "-d", database, "-c", sql},
                                {}, &output);
}

// A fresh database of the back end, reached here only through data sources of the tests' own.
class StoreIdentityTest : public testing::TestWithParam<qv::test::Backend> {
protected:
    void SetUp() override
    {
        m_database = std::make_unique<qv::test::TestDatabase>(GetParam());
        QV_START_TEST_DATABASE(*m_database);
        m_database->ReleaseEnvironment();
        const std::string ini = m_database->OdbcIniPath();
        m_name = Setting(ini, "Database");
        m_settings = "Driver=" + Setting(ini, "Driver") + "\nDatabase=" + m_name + "\n";
        if (Postgres())
            m_settings += "Servername=127.0.0.1\nPort=" + PgPort() + "\n";
        m_messages = qv::test::MakeTempDir("messages");
    }

    bool Postgres() const { return GetParam() == qv::test::Backend::Postgres; }
    // The settings of the test's database with the server (PostgreSQL) or path (SQLite) given.
    std::string ReachedAs(const std::string& where) const
    {
        if (Postgres())
            return "Driver=PostgreSQL Unicode\nServername=" + where + "\nPort=" + PgPort() + "\nDatabase=" + m_name + "\n";
        return "Driver=SQLite3\nDatabase=" + where + "\n";
    }
    // A statement on the test's database.
    void Run(const std::string& sql)
    {
        EXPECT_TRUE(OnDataSource(m_settings, [&sql](CDBConnection& db) { EXPECT_TRUE(db.DBExecute(sql.c_str())); }));
    }

    std::unique_ptr<qv::test::TestDatabase> m_database;
    std::string m_name;     // the database's name (PostgreSQL) or file (SQLite)
    std::string m_settings; // the data source that reaches it
    std::string m_messages; // a "Messages" folder for the records of the sweeps
};

TEST_P(StoreIdentityTest, OneDatabaseIsOneStoreWhateverNameReachesIt)
{
    const std::string identity = IdentityOf(m_settings);
    ASSERT_NE(identity, "");
    ASSERT_NE(identity, "<no connection>");
    std::vector<std::string> names;
    if (Postgres()) {
        names = {"localhost", PgSocketFolder()};
    } else {
        const fs::path file(m_name);
        const std::string link = qv::test::MakeTempDir("link") + "/store.db";
        fs::create_symlink(file, link);
        names = {file.parent_path().string() + "//" + file.filename().string(),
                 file.parent_path().string() + "/./" + file.filename().string(), link};
    }
    for (const std::string& name : names)
        EXPECT_EQ(IdentityOf(ReachedAs(name)), identity) << name;
}

// A SQLite file moved aside and a new one made in its place from the schema (as the install step
// does), or a PostgreSQL database dropped and made again under its name: another store. The old
// one put back is the old store again.
TEST_P(StoreIdentityTest, ANewDatabaseInThePlaceOfAnotherIsAnotherStore)
{
    const std::string identity = IdentityOf(m_settings);
    ASSERT_NE(identity, "");
    const std::string schema = std::string(QV_SOURCE_DIR) + "/mailstore/schema/" +
                               (Postgres() ? "postgresql.sql" : "sqlite.sql");
    std::string output;
    if (Postgres()) {
        ASSERT_EQ(Psql("postgres", "ALTER DATABASE " + m_name + " RENAME TO " + m_name + "_aside"), 0);
        ASSERT_EQ(Psql("postgres", "CREATE DATABASE " + m_name + " ENCODING 'SQL_ASCII' TEMPLATE template0"), 0);
        ASSERT_EQ(qv::test::RunProgram({"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", PgPort(),
                                        "-U", "quorvex", "-d", m_name, "-f", schema},
                                       {}, &output),
                  0)
            << output;
    } else {
        fs::rename(m_name, m_name + ".aside");
        ASSERT_EQ(qv::test::RunProgram({"sh", "-c", "sqlite3 -bail \"$0\" < \"$1\"", m_name, schema}, {}, &output), 0)
            << output;
    }
    const std::string fresh = IdentityOf(m_settings);
    EXPECT_NE(fresh, "");
    EXPECT_NE(fresh, identity);
    if (Postgres()) {
        ASSERT_EQ(Psql("postgres", "DROP DATABASE " + m_name), 0);
        ASSERT_EQ(Psql("postgres", "ALTER DATABASE " + m_name + "_aside RENAME TO " + m_name), 0);
    } else {
        fs::rename(m_name + ".aside", m_name);
    }
    EXPECT_EQ(IdentityOf(m_settings), identity);
}

// Each start counts itself; a store whose count is not past what the records of the sweeps noted
// for its ID (a backup from before the last start put back) gets an ID of its own.
TEST_P(StoreIdentityTest, ARestoredOlderCopyGetsAnIdOfItsOwn)
{
    const StoreStart first = StartOf(m_settings, m_messages);
    EXPECT_EQ(first.problem, "");
    EXPECT_EQ(first.starts, 1);
    const StoreStart second = StartOf(m_settings, m_messages);
    EXPECT_EQ(second.starts, 2);
    EXPECT_EQ(second.store, first.store);
    EXPECT_EQ(second.copyOf, "");
    // The second start's sweep noted its count; then the copy made after the first start comes back.
    const FolderSweep sweep = SweepFolder(m_messages + "/Incoming", m_messages + "/" + kIncomingRecordFile,
                                          second.store, second.starts, {}, {});
    ASSERT_EQ(sweep.recordError, "");
    Run("UPDATE StoreIdentity SET starts = 1");
    const StoreStart copy = StartOf(m_settings, m_messages);
    EXPECT_EQ(copy.copyOf, first.store);
    EXPECT_NE(copy.store, first.store);
    EXPECT_NE(copy.store, "");
    EXPECT_EQ(IdentityOf(m_settings), copy.store);
    // From then on it is a store of its own, counted on.
    const StoreStart next = StartOf(m_settings, m_messages);
    EXPECT_EQ(next.store, copy.store);
    EXPECT_EQ(next.copyOf, "");
}

// A store made before IDs gets one at its first start, and what earlier relays recorded under
// where it was becomes its own, once: a later record under that form (another database in that
// place, say) stays another store's.
TEST_P(StoreIdentityTest, AStoreFromBeforeIdsTakesWhatWasRecordedForItOnce)
{
    Run("DROP TABLE StoreIdentity");
    std::vector<std::string> forms;
    EXPECT_TRUE(OnDataSource(m_settings, [&forms](CDBConnection& db) { forms = EarlierStoreForms(db); }));
    ASSERT_FALSE(forms.empty());
    EXPECT_EQ(IdentityOf(m_settings), "");
    // As the relays of today and before named it: the DBMS, the server, the database, the user.
    EXPECT_TRUE(forms.back().starts_with(Postgres() ? "PostgreSQL " : "SQLite ")) << forms.back();
    EXPECT_NE(forms.back().find(" " + m_name + " "), std::string::npos) << forms.back();
    if (Postgres()) {
        EXPECT_EQ(forms.size(), 2u); // the port, then the port setting and the cluster
        EXPECT_TRUE(forms.front().ends_with(" " + PgPort())) << forms.front();
    }
    const std::string record = m_messages + "/" + kIncomingRecordFile;
    qv::test::WriteFile(record, "*" + forms.front() + "\r\n+m1\r\n*other store\r\n+t1\r\n");

    const StoreStart start = StartOf(m_settings, m_messages);
    EXPECT_EQ(start.problem, "");
    EXPECT_NE(start.store, "");
    EXPECT_EQ(start.starts, 1);
    EXPECT_EQ(start.adopted, forms);
    EXPECT_EQ(qv::test::ReadFile(record), "*" + start.store + "\r\n+m1\r\n*other store\r\n+t1\r\n");

    qv::test::WriteFile(record, "*" + forms.back() + "\r\n+m2\r\n");
    const StoreStart again = StartOf(m_settings, m_messages);
    EXPECT_EQ(again.store, start.store);
    EXPECT_TRUE(again.adopted.empty());
    EXPECT_EQ(qv::test::ReadFile(record), "*" + forms.back() + "\r\n+m2\r\n");

    // A table its owner made empty: the ID is made at the next start, as for a store from before.
    Run("DELETE FROM StoreIdentity");
    const StoreStart remade = StartOf(m_settings, m_messages);
    EXPECT_NE(remade.store, "");
    EXPECT_NE(remade.store, start.store);
    EXPECT_EQ(remade.adopted, forms);
}

// A role that may not make the table (PostgreSQL 15 lets only the database's owner make tables),
// or may read but not write it, still starts: without an ID, or not counted, and said why.
TEST_P(StoreIdentityTest, ARoleThatMayNotMakeOrWriteTheTableStillStarts)
{
    if (!Postgres())
        GTEST_SKIP() << "SQLite has no roles";
    const std::string role = "qvlimited_" + std::to_string(getpid());
    Run("DROP TABLE StoreIdentity");
    ASSERT_EQ(Psql(m_name, "CREATE ROLE " + role + " LOGIN; GRANT USAGE ON SCHEMA public TO " + role +
                               "; GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + role),
              0);
    const StoreStart without = StartOf(m_settings, m_messages, role);
    EXPECT_EQ(without.store, "");
    EXPECT_NE(without.problem.find("cannot be made"), std::string::npos) << without.problem;

    Run("CREATE TABLE StoreIdentity (ID VARCHAR(64) NOT NULL PRIMARY KEY, starts BIGINT NOT NULL DEFAULT 0)");
    Run("INSERT INTO StoreIdentity (ID, starts) VALUES ('0123abcd', 0)");
    ASSERT_EQ(Psql(m_name, "GRANT SELECT ON StoreIdentity TO " + role), 0);
    const StoreStart uncounted = StartOf(m_settings, m_messages, role);
    EXPECT_EQ(uncounted.store, "0123abcd");
    EXPECT_EQ(uncounted.starts, 0);
    EXPECT_NE(uncounted.problem.find("cannot be counted"), std::string::npos) << uncounted.problem;
    EXPECT_EQ(Psql(m_name, "DROP OWNED BY " + role + "; DROP ROLE " + role), 0);
}

QV_INSTANTIATE_STORE_TEST(StoreIdentityTest);

// A folder of the postgres user's own for the clusters' files and their sockets (one folder, as
// the system's clusters share /var/run/postgresql); the clusters stop and go with it.
class ClusterFolder {
public:
    ClusterFolder()
    {
        char name[] = "/tmp/qv-clusters.XXXXXX";
        const passwd* postgres = getpwnam("postgres");
        if (geteuid() != 0 || !postgres || !fs::exists(std::string(kPgBin) + "/initdb") || !mkdtemp(name))
            return;
        m_path = name;
        if (chown(m_path.c_str(), postgres->pw_uid, postgres->pw_gid) != 0)
            m_path.clear();
    }
    ~ClusterFolder()
    {
        for (const std::string& data : m_running)
            AsPostgres({std::string(kPgBin) + "/pg_ctl", "-D", data, "-m", "immediate", "stop"});
        if (!m_path.empty())
            fs::remove_all(m_path);
    }
    ClusterFolder(const ClusterFolder&) = delete;
    ClusterFolder& operator=(const ClusterFolder&) = delete;

    bool Usable() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }

    // A new cluster (initdb) in the folder's sub-folder name, with the superuser "quorvex".
    bool Make(const std::string& name)
    {
        return AsPostgres({std::string(kPgBin) + "/initdb", "-N", "-D", m_path + "/" + name, "-A", "trust", "-U",
                           "quorvex", "-E", "SQL_ASCII", "--locale=C"}) == 0;
    }
    // A copy of a stopped cluster's files, as a base backup makes one.
    bool Copy(const std::string& from, const std::string& to)
    {
        return AsPostgres({"cp", "-a", m_path + "/" + from, m_path + "/" + to}) == 0;
    }
    // Starts the cluster on port, with its socket in the folder and no TCP.
    bool Start(const std::string& name, int port)
    {
        const std::string data = m_path + "/" + name;
        if (AsPostgres({std::string(kPgBin) + "/pg_ctl", "-D", data, "-l", data + ".log", "-w", "-o",
                        "-k " + m_path + " -h '' -p " + std::to_string(port) + " -c fsync=off", "start"}) != 0)
            return false;
        m_running.push_back(data);
        return true;
    }
    bool Stop(const std::string& name)
    {
        const std::string data = m_path + "/" + name;
        std::erase(m_running, data);
        return AsPostgres({std::string(kPgBin) + "/pg_ctl", "-D", data, "-m", "fast", "-w", "stop"}) == 0;
    }

private:
    static int AsPostgres(std::vector<std::string> argv)
    {
        argv.insert(argv.begin(), {"runuser", "-u", "postgres", "--"});
        std::string output;
        return qv::test::RunProgram(argv, {}, &output);
    }

    std::string m_path;
    std::vector<std::string> m_running;
};

// The identity the last relay before IDs gave the database "postgres" reached over the socket of
// port in folder: the one whose records and journal lines a store from before IDs takes.
std::string EarlierFormOverSocket(const std::string& folder, int port)
{
    std::string form = "<no connection>";
    OnDataSource("Driver=PostgreSQL Unicode\nServername=" + folder + "\nPort=" + std::to_string(port) +
                     "\nDatabase=postgres\nUsername=quorvex\n",
                 [&form](CDBConnection& db) {
                     const std::vector<std::string> forms = EarlierStoreForms(db);
                     form = forms.empty() ? "" : forms.back();
                 });
    return form;
}

// Two clusters side by side on 5432 and 5433 with the same database and role names (a
// major-version upgrade), a copy of a cluster's files, and another cluster made later on the port
// of the first: no two of them may take the records and journal lines of another.
TEST(StoreIdentity, EarlierFormsTellPostgresClustersApartOverTheirSocket)
{
    if (storetest::StoreBackends().front() != qv::test::Backend::Postgres)
        GTEST_SKIP() << "PostgreSQL only";
    ClusterFolder clusters;
    if (!clusters.Usable())
        GTEST_SKIP() << "PostgreSQL 15 clusters of its own need root and the postgres user";
    ASSERT_TRUE(qv::test::UseTestOdbcDrivers());
    setenv("ODBCINI", (qv::test::CaseDir() + "/odbc.ini").c_str(), 1);
    ASSERT_TRUE(clusters.Make("old"));
    ASSERT_TRUE(clusters.Copy("old", "copy"));
    ASSERT_TRUE(clusters.Make("new"));

    ASSERT_TRUE(clusters.Start("old", 5432));
    ASSERT_TRUE(clusters.Start("new", 5433));
    const std::string old = EarlierFormOverSocket(clusters.Path(), 5432);
    const std::string upgraded = EarlierFormOverSocket(clusters.Path(), 5433);
    EXPECT_NE(old, "<no connection>");
    EXPECT_NE(old, "");
    EXPECT_NE(upgraded, old);
    EXPECT_EQ(EarlierFormOverSocket(clusters.Path(), 5432), old);

    // The old cluster gone, a copy of its files, then the new cluster, on its port.
    ASSERT_TRUE(clusters.Stop("old"));
    ASSERT_TRUE(clusters.Start("copy", 5434));
    EXPECT_NE(EarlierFormOverSocket(clusters.Path(), 5434), old);
    ASSERT_TRUE(clusters.Stop("new"));
    ASSERT_TRUE(clusters.Start("new", 5432));
    const std::string moved = EarlierFormOverSocket(clusters.Path(), 5432);
    EXPECT_NE(moved, old);
    EXPECT_NE(moved, "");
}

} // namespace
