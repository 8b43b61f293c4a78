// The installed relay pointed at another mail store and back, as the README tells a user to
// move to PostgreSQL: the mail waiting in the first store is still there, and served, when the
// relay comes back to it.

#include "HostTestSupport.h"
#include "RelayFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace mainroad {
namespace {

using namespace std::chrono_literals;

class StoreChangeTest : public RelayFixture {
protected:
    // Installed on SQLite, with the PostgreSQL data source at hand (the fixture's).
    void SetUp() override { Prepare(qv::test::Backend::Postgres, qv::test::DovecotPeer::kAddress, false); }

    // Starts the relay on the data source of section, the n-th start of the installation, and
    // waits until it has swept the message folders and loaded every component.
    void StartOn(const std::string& section, std::size_t n)
    {
        ASSERT_TRUE(UseDataSource(std::getenv("ODBCINI"), "Quorvex", section));
        StartRelay();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(m_install.WaitForLog("All components loaded and initialized.", n, 60s)) << m_install.LogText();
    }

    std::vector<std::string> Files(const char* folder) const { return qv::test::FilesIn(m_install.Path(folder)); }
};

TEST_F(StoreChangeTest, MailWaitingInTheSqliteStoreOutlivesAStartOnPostgres)
{
    // The README's two data sources: the install step writes its SQLite one over a section that
    // names that driver.
    const std::string odbcIni = std::getenv("ODBCINI");
    const std::string postgres = DataSourceSection(odbcIni, "Quorvex");
    ASSERT_TRUE(UseDataSource(odbcIni, "Quorvex", "[Quorvex]\nDriver=SQLite3\n"));
    std::string why;
    ASSERT_TRUE(m_install.Install(&why)) << why;
    const std::string sqlite = DataSourceSection(odbcIni, "Quorvex");
    ASSERT_NE(sqlite.find("NoCreat=1"), std::string::npos) << sqlite;
    const std::vector<TestMail> mail = {ShortMail(m_tag, 1), ShortMail(m_tag, 2), ShortMail(m_tag, 3)};
    Deliver(mail);

    // Three messages fetched into the SQLite store, not yet collected by the mail program.
    ASSERT_NO_FATAL_FAILURE(StartOn(sqlite, 1));
    ASSERT_NO_FATAL_FAILURE(CheckMailNow(1));
    ASSERT_TRUE(WaitForCount(m_local, 3, 30)) << PoplibCount(m_local);
    const std::vector<std::string> incoming = Files("Messages/Incoming");
    const std::vector<std::string> body = Files("Messages/Body");
    EXPECT_EQ(incoming.size(), 3u);
    EXPECT_EQ(CloseRelay(), 0);

    // One start on PostgreSQL: its store names none of those files, and none of them goes.
    ASSERT_NO_FATAL_FAILURE(StartOn(postgres, 2));
    EXPECT_EQ(CloseRelay(), 0);
    EXPECT_EQ(Files("Messages/Incoming"), incoming);
    EXPECT_EQ(Files("Messages/Body"), body);
    EXPECT_TRUE(m_install.LogLinesWith("from Messages/Incoming: no message row names it").empty());
    EXPECT_EQ(m_install.LogLinesWith("in Messages/Incoming: no message row of this mail store names it").size(), 3u);

    // Back on SQLite the mail program gets the three messages, as they were sent.
    ASSERT_NO_FATAL_FAILURE(StartOn(sqlite, 3));
    ASSERT_TRUE(WaitForCount(m_local, 3, 30)) << PoplibCount(m_local);
    EXPECT_EQ(Sorted(PoplibRetrieveAll(m_local, false, &why)), DeliveredTexts(mail, false)) << why;
    EXPECT_EQ(CloseRelay(), 0);
    EXPECT_TRUE(m_install.LogLinesWith("a part file that no stored message names").empty());
}

} // namespace
} // namespace mainroad
