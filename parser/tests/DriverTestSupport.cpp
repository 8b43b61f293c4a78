#include "parser/tests/DriverTestSupport.h"

#include "mailstore/CInstallFolder.h"
#include "mailstore/CDBStatement.h"
#include "parser/DriverHost.h"
#include "parser/ParseLoop.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace driver_test {

void DriverTest::SetUp()
{
    m_database = std::make_unique<qv::test::TestDatabase>(m_backend);
    QV_START_TEST_DATABASE(*m_database);
    m_connection = std::make_unique<CDBConnection>();
    ASSERT_TRUE(m_connection->IsConnected());
    qv::mime::SetDriverHost(&m_host);
}

void DriverTest::TearDown()
{
    qv::mime::SetDriverHost(nullptr);
    m_connection.reset();
    m_database.reset();
}

long DriverTest::AddMessage(const std::string& text, eMessageType type)
{
    return qv::test::StoreFetchedMail(text, m_connection.get(), type);
}

void DriverTest::RunDriver()
{
    std::atomic<int> run{1};
    qv::mime::RunControl control;
    control.runFlag = &run;
    qv::mime::RunMessageDriver(nullptr, control);
}

long DriverTest::State(long msgID)
{
    return Number("SELECT state FROM Message WHERE ID = ?", {msgID});
}

std::vector<Row> DriverTest::Rows(const char* sql, std::initializer_list<DBValue> values)
{
    std::vector<Row> rows;
    CDBStatement query(m_connection.get());
    EXPECT_EQ(query.Execute(sql, values), 1) << sql;
    short columns = 0;
    EXPECT_EQ(m_connection->NumResultCols(query.GetHandle(), &columns), 1);
    while (query.Fetch()) {
        Row row;
        for (unsigned short column = 1; column <= static_cast<unsigned short>(columns); ++column) {
            std::string text;
            query.GetText(column, &text);
            row.push_back(text);
        }
        rows.push_back(row);
    }
    return rows;
}

long DriverTest::Number(const char* sql, std::initializer_list<DBValue> values)
{
    std::vector<Row> rows = Rows(sql, values);
    return rows.empty() || rows[0].empty() ? -1 : std::stol(rows[0][0]);
}

std::vector<long> DriverTest::HeaderIDs(long msgID)
{
    std::vector<long> ids;
    for (const Row& row : Rows("SELECT ID FROM EMailHeader WHERE msgID = ? ORDER BY ID", {msgID}))
        ids.push_back(std::stol(row[0]));
    return ids;
}

std::vector<Row> DriverTest::Parts(long headerID)
{
    return Rows("SELECT type, subtype, encoding, contentid, contentlocation, parentHTMLfile, data FROM EMailContent "
                "WHERE hdrID = ? ORDER BY ID",
                {headerID});
}

std::vector<Row> DriverTest::Addresses(long headerID)
{
    return Rows("SELECT t.type, a.address, a.name FROM EMailAddressType t JOIN EMailAddress a ON a.ID = t.addressID "
                "WHERE t.hdrID = ? ORDER BY a.ID",
                {headerID});
}

std::vector<long> DriverTest::MessagesOfType(eMessageType type)
{
    std::vector<long> ids;
    for (const Row& row : Rows("SELECT ID FROM Message WHERE type = ? ORDER BY ID", {static_cast<long>(type)}))
        ids.push_back(std::stol(row[0]));
    return ids;
}

std::string DriverTest::InstallFolder() const
{
    CInstallFolder folder;
    return folder.GetInstallFolder();
}

std::vector<std::string> DriverTest::BodyFiles() const
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(BodyFolder(), error))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace driver_test
