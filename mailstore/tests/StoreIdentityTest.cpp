// Which mail store a connection reached, for PostgreSQL clusters of one machine reached over their
// Unix socket, where the connection has no port: two clusters side by side on 5432 and 5433 with
// the same database and role names (a major-version upgrade), a copy of a cluster's files, and
// another cluster made later on the port of the first. No two of them may pass for one store.

#include "TestDatabase.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/StoreIdentity.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* kPgBin = "/usr/lib/postgresql/15/bin";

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

// The identity of the database "postgres" reached over the socket of port in folder, through a
// data source of its own name (the driver manager keeps what it read of a name).
std::string IdentityOverSocket(const std::string& dataSource, const std::string& folder, int port)
{
    const std::string odbcIni = qv::test::CaseDir() + "/odbc.ini";
    std::ofstream(odbcIni, std::ios::app) << "[" << dataSource << "]\nDriver=PostgreSQL Unicode\nServername=" << folder
                                          << "\nPort=" << port << "\nDatabase=postgres\nUsername=quorvex\n\n";
    setenv("ODBCINI", odbcIni.c_str(), 1);
    qv::test::ForgetOdbcSettings();
    std::string identity = "<no connection>";
    if (CDBEnvironment::DBStartup(dataSource.c_str(), "quorvex", "")) {
        {
            CDBConnection connection;
            if (connection.IsConnected())
                identity = StoreIdentity(connection);
        }
        CDBEnvironment::DBShutdown();
    }
    return identity;
}

TEST(StoreIdentity, TellsPostgresClustersApartOverTheirSocket)
{
    ClusterFolder clusters;
    if (!clusters.Usable())
        GTEST_SKIP() << "PostgreSQL 15 clusters of its own need root and the postgres user";
    ASSERT_TRUE(qv::test::UseTestOdbcDrivers());
    ASSERT_TRUE(clusters.Make("old"));
    ASSERT_TRUE(clusters.Copy("old", "copy"));
    ASSERT_TRUE(clusters.Make("new"));

    ASSERT_TRUE(clusters.Start("old", 5432));
    ASSERT_TRUE(clusters.Start("new", 5433));
    const std::string old = IdentityOverSocket("Old5432", clusters.Path(), 5432);
    const std::string upgraded = IdentityOverSocket("New5433", clusters.Path(), 5433);
    EXPECT_NE(old, "<no connection>");
    EXPECT_NE(old, "");
    EXPECT_NE(upgraded, old);
    EXPECT_EQ(IdentityOverSocket("Old5432Again", clusters.Path(), 5432), old);

    // The old cluster gone, a copy of its files, then the new cluster, on its port.
    ASSERT_TRUE(clusters.Stop("old"));
    ASSERT_TRUE(clusters.Start("copy", 5434));
    EXPECT_NE(IdentityOverSocket("Copy5434", clusters.Path(), 5434), old);
    ASSERT_TRUE(clusters.Stop("new"));
    ASSERT_TRUE(clusters.Start("new", 5432));
    const std::string moved = IdentityOverSocket("New5432", clusters.Path(), 5432);
    EXPECT_NE(moved, old);
    EXPECT_NE(moved, "");
}

} // namespace
