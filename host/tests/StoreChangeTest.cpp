// The installed relay pointed at another mail store and back, as the README tells a user to
// move to PostgreSQL: the mail waiting in the first store is still there, and served, when the
// relay comes back to it; and what a relay killed on one store leaves in its journals (deletions
// at QUIT not yet committed, the IDs of a pull that did not end) is carried out on that store
// only, not on the store the next start uses. Also a store replaced in its place (moved aside
// and a new one made there, an older copy put back, a PostgreSQL database dropped and made again)
// and one store reached by another name, on SQLite and on PostgreSQL.

#include "HoldingPopProxy.h"
#include "HostTestSupport.h"
#include "RelayFixture.h"
#include "StorePlace.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/DatabaseSettings.h"
#include "mailstore/StoreIdentity.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

namespace mainroad {
namespace {

using namespace std::chrono_literals;

class StoreChangeTest : public RelayFixture {
protected:
    // Installed on SQLite, with the PostgreSQL data source at hand (the fixture's).
    void SetUp() override { Prepare(qv::test::Backend::Postgres, qv::test::DovecotPeer::kAddress, false); }

    // The README's two data sources: the install step writes its SQLite one over a section that
    // names that driver.
    void InstallBothStores()
    {
        const std::string odbcIni = std::getenv("ODBCINI");
        m_postgresSource = DataSourceSection(odbcIni, "Quorvex");
        ASSERT_TRUE(UseDataSource(odbcIni, "Quorvex", "[Quorvex]\nDriver=SQLite3\n"));
        std::string why;
        ASSERT_TRUE(m_install.Install(&why)) << why;
        m_sqliteSource = DataSourceSection(odbcIni, "Quorvex");
        ASSERT_NE(m_sqliteSource.find("NoCreat=1"), std::string::npos) << m_sqliteSource;
    }

    // Starts the relay on the data source of section and waits until it has swept the message
    // folders and loaded every component (the last one is loaded once per start).
    void StartOn(const std::string& section)
    {
        ASSERT_TRUE(UseDataSource(std::getenv("ODBCINI"), "Quorvex", section));
        StartRelay();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(m_install.WaitForLog("SetupConsole Loaded", ++m_starts, 60s)) << m_install.LogText();
    }

    void Kill()
    {
        m_relay->Signal(SIGKILL);
        EXPECT_EQ(m_relay->WaitExit(10s), 128 + SIGKILL);
    }

    std::vector<std::string> Files(const char* folder) const { return qv::test::FilesIn(m_install.Path(folder)); }

    std::string m_sqliteSource;
    std::string m_postgresSource;
    std::size_t m_starts = 0;
};

TEST_F(StoreChangeTest, MailWaitingInTheSqliteStoreOutlivesAStartOnPostgres)
{
    ASSERT_NO_FATAL_FAILURE(InstallBothStores());
    const std::vector<TestMail> mail = {ShortMail(m_tag, 1), ShortMail(m_tag, 2), ShortMail(m_tag, 3)};
    Deliver(mail);

    // Three messages fetched into the SQLite store, not yet collected by the mail program.
    ASSERT_NO_FATAL_FAILURE(StartOn(m_sqliteSource));
    ASSERT_NO_FATAL_FAILURE(CheckMailNow(1));
    ASSERT_TRUE(WaitForCount(m_local, 3, 30)) << PoplibCount(m_local);
    const std::vector<std::string> incoming = Files("Messages/Incoming");
    const std::vector<std::string> body = Files("Messages/Body");
    EXPECT_EQ(incoming.size(), 3u);
    EXPECT_EQ(CloseRelay(), 0);

    // One start on PostgreSQL: its store names none of those files, and none of them goes.
    ASSERT_NO_FATAL_FAILURE(StartOn(m_postgresSource));
    EXPECT_EQ(CloseRelay(), 0);
    EXPECT_EQ(Files("Messages/Incoming"), incoming);
    EXPECT_EQ(Files("Messages/Body"), body);
    EXPECT_TRUE(m_install.LogLinesWith("from Messages/Incoming: no message row names it").empty());
    EXPECT_EQ(m_install.LogLinesWith("Kept 3 files in Messages/Incoming that no message row of this mail store names")
                  .size(),
              1u);
    EXPECT_EQ(m_install.LogLinesWith("in Messages/Incoming: no message row of this mail store names it").size(), 3u);

    // Back on SQLite the mail program gets the three messages, as they were sent.
    ASSERT_NO_FATAL_FAILURE(StartOn(m_sqliteSource));
    ASSERT_TRUE(WaitForCount(m_local, 3, 30)) << PoplibCount(m_local);
    std::string why;
    EXPECT_EQ(Sorted(PoplibRetrieveAll(m_local, false, &why)), DeliveredTexts(mail, false)) << why;
    EXPECT_EQ(CloseRelay(), 0);
    EXPECT_TRUE(m_install.LogLinesWith("a part file that no stored message names").empty());
}

// Five messages waiting in each store under the same row IDs; on SQLite the mail program deletes
// two, and the relay is killed before it commits that: PostgreSQL's rows of those IDs are other
// messages. Also for a journal as a relay wrote it before journals named their store.
TEST_F(StoreChangeTest, DeletionsAtQuitInOneStoreRetireNothingInTheOther)
{
    ASSERT_NO_FATAL_FAILURE(InstallBothStores());
    std::vector<TestMail> first, second;
    for (int n = 1; n <= 5; ++n) {
        first.push_back(ShortMail(m_tag, n));
        second.push_back(ShortMail(m_tag, 5 + n));
    }
    Deliver(first);
    ASSERT_NO_FATAL_FAILURE(StartOn(m_sqliteSource));
    ASSERT_NO_FATAL_FAILURE(CheckMailNow(1));
    ASSERT_TRUE(WaitForCount(m_local, 5, 30)) << PoplibCount(m_local);
    EXPECT_EQ(CloseRelay(), 0);
    Deliver(second);
    ASSERT_NO_FATAL_FAILURE(StartOn(m_postgresSource));
    ASSERT_NO_FATAL_FAILURE(CheckMailNow(2));
    ASSERT_TRUE(WaitForCount(m_local, 5, 30)) << PoplibCount(m_local);
    EXPECT_EQ(CloseRelay(), 0);

    const std::string journal = m_install.Path("Messages/PopDeleted.jnl");
    int waiting = 5;
    for (const bool storeNamed : {true, false}) {
        SCOPED_TRACE(storeNamed ? "the journal names its store" : "a journal that names no store");
        ASSERT_NO_FATAL_FAILURE(StartOn(m_sqliteSource));
        ASSERT_TRUE(WaitForCount(m_local, waiting, 30)) << PoplibCount(m_local);
        ASSERT_TRUE(PoplibDelete(m_local, {1, 3}));
        Kill();
        waiting -= 2;
        if (!storeNamed)
            qv::test::WriteFile(journal, std::regex_replace(qv::test::ReadFile(journal), std::regex("@[^\r]*\r\n"), ""));

        // All five of PostgreSQL wait.
        const std::size_t kept = m_install.LogLinesWith("Kept 2 messages deleted at QUIT").size();
        ASSERT_NO_FATAL_FAILURE(StartOn(m_postgresSource));
        EXPECT_TRUE(WaitForCount(m_local, 5, 30)) << PoplibCount(m_local);
        EXPECT_EQ(m_install.LogLinesWith("Kept 2 messages deleted at QUIT").size(), kept + 1);
        EXPECT_EQ(CloseRelay(), 0);

        // Back on SQLite the deletions are carried out: the two are not offered again.
        ASSERT_NO_FATAL_FAILURE(StartOn(m_sqliteSource));
        EXPECT_TRUE(WaitForCount(m_local, waiting, 30)) << PoplibCount(m_local) << m_install.LogText();
        EXPECT_EQ(CloseRelay(), 0);
        EXPECT_FALSE(std::filesystem::exists(journal));
    }
}

// The relay killed in the middle of a pull into the SQLite store, once it has stored messages
// whose IDs only its journal holds, then one start on PostgreSQL: back on SQLite no message is
// stored twice.
class StoreChangeKillTest : public StoreChangeTest {
protected:
    void SetUp() override
    {
        std::string why;
        if (!m_slowServer.Start(&why))
            GTEST_SKIP() << why;
        // The proxy holds a RETR's reply back only when it can read the commands: no TLS.
        Prepare(qv::test::Backend::Postgres, HoldingPopProxy::kAddress, false);
    }

    HoldingPopProxy m_slowServer{qv::test::DovecotPeer::kAddress};
};

TEST_F(StoreChangeKillTest, APullKilledInOneStoreIsResolvedOnlyThere)
{
    ASSERT_NO_FATAL_FAILURE(InstallBothStores());
    const std::vector<TestMail> mail = {ShortMail(m_tag, 1), ShortMail(m_tag, 2), LargeMail(m_tag, 256),
                                        ShortMail(m_tag, 3)};
    Deliver(mail);
    m_slowServer.HoldRetrAfter(16 * 1024);
    ASSERT_NO_FATAL_FAILURE(StartOn(m_sqliteSource));
    ASSERT_EQ(m_install.Qvctl("checkmail"), 0);
    ASSERT_TRUE(m_slowServer.WaitHeld(60s)) << m_install.LogText();
    ASSERT_TRUE(m_install.WaitForLog("\tFilename: ", 2, 30s)) << "the messages before the large one were stored";
    Kill();
    EXPECT_TRUE(std::filesystem::exists(m_install.Path("Messages/UidList.jnl")));
    m_slowServer.Release();

    ASSERT_NO_FATAL_FAILURE(StartOn(m_postgresSource));
    EXPECT_EQ(CloseRelay(), 0);
    EXPECT_EQ(m_install.LogLinesWith("Kept 2 unique IDs in UidList.jnl until a start on their mail store").size(),
              1u);

    ASSERT_NO_FATAL_FAILURE(StartOn(m_sqliteSource));
    ASSERT_NO_FATAL_FAILURE(CheckMailNow(1));
    ASSERT_TRUE(WaitForCount(m_local, static_cast<int>(mail.size()), 30)) << PoplibCount(m_local);
    std::string why;
    EXPECT_EQ(Sorted(PoplibRetrieveAll(m_local, false, &why)), DeliveredTexts(mail, false)) << why;
    EXPECT_EQ(CloseRelay(), 0);
    EXPECT_FALSE(std::filesystem::exists(m_install.Path("Messages/UidList.jnl")));
}

// The relay's mail store (SQLite, the installed file; PostgreSQL, the test's database) replaced
// in its place, put back, and reached by another name, while the relay is stopped.
class StoreInPlaceTest : public StoreChangeTest, public testing::WithParamInterface<qv::test::Backend> {
protected:
    void SetUp() override
    {
        StoreChangeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The test reaches the stores through data sources of its own only.
        m_postgres->ReleaseEnvironment();
        ASSERT_NO_FATAL_FAILURE(InstallBothStores());
        m_home = GetParam() == qv::test::Backend::Postgres ? m_postgresSource : m_sqliteSource;
        m_place = std::make_unique<StorePlace>(m_home, m_install);
    }
    void TearDown() override
    {
        StoreChangeTest::TearDown();
        if (m_place)
            m_place->DropLeftovers({"_aside", "_backup"});
    }

    void ReplaceWithNew()
    {
        m_place->MoveAside("_aside");
        m_place->MakeNew();
    }
    // Runs work on a connection to the store, as the relay logs on.
    void OnStore(const std::function<void(CDBConnection&)>& work) const
    {
        static int sources = 0;
        const std::string name = "StoreInPlace" + std::to_string(++sources);
        std::string section = m_home;
        section.replace(0, std::strlen("[Quorvex]"), "[" + name + "]");
        ASSERT_TRUE(UseDataSource(std::getenv("ODBCINI"), name, section));
        qv::test::ForgetOdbcSettings();
        const qv::db::DatabaseSettings settings = qv::db::ReadDatabaseSettings();
        ASSERT_TRUE(CDBEnvironment::DBStartup(name.c_str(), settings.user.c_str(), settings.password.c_str()));
        {
            CDBConnection connection;
            EXPECT_TRUE(connection.IsConnected());
            work(connection);
        }
        CDBEnvironment::DBShutdown();
    }
    // Fetches the mail into the store and waits until the mail program can see count messages.
    void Fetch(int count)
    {
        ASSERT_NO_FATAL_FAILURE(StartOn(m_home));
        ASSERT_NO_FATAL_FAILURE(CheckMailNow(++m_checks));
        ASSERT_TRUE(WaitForCount(m_local, count, 30)) << PoplibCount(m_local) << m_install.LogText();
    }
    // Five messages fetched into the store; the mail program deletes two of them, and the relay
    // is killed before it commits that (their IDs wait in PopDeleted.jnl).
    void KillAfterDeletionsAtQuit()
    {
        std::vector<TestMail> mail;
        for (int n = 1; n <= 5; ++n)
            mail.push_back(ShortMail(m_tag, n));
        Deliver(mail);
        ASSERT_NO_FATAL_FAILURE(Fetch(5));
        ASSERT_TRUE(PoplibDelete(m_local, {1, 3}));
        Kill();
        ASSERT_TRUE(std::filesystem::exists(m_install.Path("Messages/PopDeleted.jnl")));
    }
    std::size_t Removed() const { return m_install.LogLinesWith("from Messages/Incoming: no message row names it").size(); }

    std::string m_home; // the section of the data source "Quorvex" that names the store
    std::unique_ptr<StorePlace> m_place;
    std::size_t m_checks = 0;
};

// Mail waiting in the store; the store moved aside and a new one made in its place, one start on
// it; the old one put back: its mail is all there and served.
TEST_P(StoreInPlaceTest, AStoreMovedAsideAndBackKeepsItsMail)
{
    std::vector<TestMail> mail;
    for (int n = 1; n <= 5; ++n)
        mail.push_back(ShortMail(m_tag, n));
    Deliver(mail);
    ASSERT_NO_FATAL_FAILURE(Fetch(5));
    EXPECT_EQ(CloseRelay(), 0);

    ASSERT_NO_FATAL_FAILURE(ReplaceWithNew());
    ASSERT_NO_FATAL_FAILURE(StartOn(m_home));
    EXPECT_TRUE(WaitForCount(m_local, 0, 30)) << PoplibCount(m_local);
    EXPECT_EQ(CloseRelay(), 0);
    EXPECT_EQ(Removed(), 0u) << m_install.LogText();

    ASSERT_NO_FATAL_FAILURE(m_place->PutBack("_aside"));
    ASSERT_NO_FATAL_FAILURE(StartOn(m_home));
    ASSERT_TRUE(WaitForCount(m_local, 5, 30)) << PoplibCount(m_local) << m_install.LogText();
    std::string why;
    EXPECT_EQ(Sorted(PoplibRetrieveAll(m_local, false, &why)), DeliveredTexts(mail, false)) << why;
    EXPECT_EQ(CloseRelay(), 0);
}

// The mail program deletes two messages and the relay is killed before it commits that; then a
// new database in the store's place, with mail of its own under the same row IDs: none of it is
// retired. The old store put back carries the deletions out.
TEST_P(StoreInPlaceTest, DeletionsInAStoreRetireNothingInANewOneInItsPlace)
{
    std::vector<TestMail> first, second;
    for (int n = 1; n <= 5; ++n) {
        first.push_back(ShortMail(m_tag, n));
        second.push_back(ShortMail(m_tag, 5 + n));
    }
    Deliver(first);
    ASSERT_NO_FATAL_FAILURE(Fetch(5));
    ASSERT_TRUE(PoplibDelete(m_local, {1, 3}));
    Kill();
    ASSERT_TRUE(std::filesystem::exists(m_install.Path("Messages/PopDeleted.jnl")));

    ASSERT_NO_FATAL_FAILURE(ReplaceWithNew());
    Deliver(second);
    ASSERT_NO_FATAL_FAILURE(Fetch(5));
    std::string why;
    EXPECT_EQ(Sorted(PoplibRetrieveAll(m_local, false, &why)), DeliveredTexts(second, false)) << why;
    EXPECT_EQ(CloseRelay(), 0);

    ASSERT_NO_FATAL_FAILURE(m_place->PutBack("_aside"));
    ASSERT_NO_FATAL_FAILURE(StartOn(m_home));
    EXPECT_TRUE(WaitForCount(m_local, 3, 30)) << PoplibCount(m_local) << m_install.LogText();
    EXPECT_EQ(CloseRelay(), 0);
}

// A copy of the store made while it held two messages, five more fetched since; the copy put in
// its place for one start, then the store back: all seven are there and served.
TEST_P(StoreInPlaceTest, AnOlderCopyPutBackForOneStartCostsNoMail)
{
    std::vector<TestMail> older = {ShortMail(m_tag, 1), ShortMail(m_tag, 2)}, newer;
    for (int n = 3; n <= 7; ++n)
        newer.push_back(ShortMail(m_tag, n));
    Deliver(older);
    ASSERT_NO_FATAL_FAILURE(Fetch(2));
    EXPECT_EQ(CloseRelay(), 0);
    ASSERT_NO_FATAL_FAILURE(m_place->Backup());
    Deliver(newer);
    ASSERT_NO_FATAL_FAILURE(Fetch(7));
    EXPECT_EQ(CloseRelay(), 0);

    ASSERT_NO_FATAL_FAILURE(m_place->RestoreBackup());
    ASSERT_NO_FATAL_FAILURE(StartOn(m_home));
    EXPECT_TRUE(WaitForCount(m_local, 2, 30)) << PoplibCount(m_local);
    EXPECT_EQ(CloseRelay(), 0);
    EXPECT_EQ(Removed(), 0u) << m_install.LogText();
    EXPECT_EQ(m_install.LogLinesWith("This mail store is an older copy of the store").size(), 1u);

    ASSERT_NO_FATAL_FAILURE(m_place->PutBack("_aside"));
    ASSERT_NO_FATAL_FAILURE(StartOn(m_home));
    ASSERT_TRUE(WaitForCount(m_local, 7, 30)) << PoplibCount(m_local) << m_install.LogText();
    std::vector<TestMail> all = older;
    all.insert(all.end(), newer.begin(), newer.end());
    std::string why;
    EXPECT_EQ(Sorted(PoplibRetrieveAll(m_local, false, &why)), DeliveredTexts(all, false)) << why;
    EXPECT_EQ(CloseRelay(), 0);
}

// Deletions at QUIT, the relay killed before it commits them, and the next start reaches the same
// store by another name: the deletions are carried out, nothing is kept for another store.
TEST_P(StoreInPlaceTest, OneStoreReachedByAnotherNameIsTheSameStore)
{
    ASSERT_NO_FATAL_FAILURE(KillAfterDeletionsAtQuit());

    ASSERT_NO_FATAL_FAILURE(StartOn(m_place->OtherName()));
    EXPECT_TRUE(WaitForCount(m_local, 3, 30)) << PoplibCount(m_local) << m_install.LogText();
    EXPECT_EQ(CloseRelay(), 0);
    EXPECT_TRUE(m_install.LogLinesWith("deleted at QUIT in PopDeleted.jnl").empty()) << m_install.LogText();
    EXPECT_FALSE(std::filesystem::exists(m_install.Path("Messages/PopDeleted.jnl")));
}

// A store from before IDs, with what a relay of before left for it in its journal and records
// under the identity it gave the store (where it was): the first start gives the store its ID and
// carries out those deletions.
TEST_P(StoreInPlaceTest, AStoreFromBeforeIdsTakesWhatAnEarlierRelayKeptForIt)
{
    ASSERT_NO_FATAL_FAILURE(KillAfterDeletionsAtQuit());

    std::string id;
    std::vector<std::string> forms;
    ASSERT_NO_FATAL_FAILURE(OnStore([&](CDBConnection& db) {
        id = StoreIdentity(db);
        forms = EarlierStoreForms(db);
        EXPECT_TRUE(db.DBExecute("DROP TABLE StoreIdentity"));
    }));
    ASSERT_NE(id, "");
    ASSERT_FALSE(forms.empty());
    for (const char* file : {"Messages/PopDeleted.jnl", "Messages/IncomingFiles.dat", "Messages/BodyFiles.dat"}) {
        const std::string path = m_install.Path(file);
        const std::string text = qv::test::ReadFile(path);
        ASSERT_NE(text.find(id), std::string::npos) << file;
        qv::test::WriteFile(path, std::regex_replace(text, std::regex(id), forms.back()));
    }

    ASSERT_NO_FATAL_FAILURE(StartOn(m_home));
    EXPECT_TRUE(WaitForCount(m_local, 3, 30)) << PoplibCount(m_local) << m_install.LogText();
    EXPECT_EQ(CloseRelay(), 0);
    EXPECT_EQ(m_install.LogLinesWith("from now on; what earlier relays kept for it is its own").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(m_install.Path("Messages/PopDeleted.jnl")));
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreInPlaceTest,
                         testing::Values(qv::test::Backend::Sqlite, qv::test::Backend::Postgres),
                         [](const testing::TestParamInfo<qv::test::Backend>& info) {
                             return std::string(qv::test::BackendName(info.param));
                         });

} // namespace
} // namespace mainroad
