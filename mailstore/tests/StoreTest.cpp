#include "StoreTest.h"

#include "mailstore/CDBStatement.h"
#include "mailstore/CEMailMessage.h"
#include "platform/testsupport/TestSupport.h"

#include <sstream>

namespace storetest {

std::string BackendParamName(const testing::TestParamInfo<qv::test::Backend>& info)
{
    return qv::test::BackendName(info.param);
}

void StoreTest::SetUp()
{
    m_database = std::make_unique<qv::test::TestDatabase>(GetParam());
    QV_START_TEST_DATABASE(*m_database);
    m_connection = std::make_unique<CDBConnection>();
    ASSERT_TRUE(m_connection->IsConnected());
}

void StoreTest::TearDown()
{
    m_connection.reset();
    m_database.reset();
}

long StoreTest::Number(const char* sql, std::initializer_list<DBValue> values)
{
    CDBStatement query(m_connection.get());
    long value = 0;
    bool isNull = false;
    if (!query.Execute(sql, values) || !query.Fetch() || !query.GetLong(1, &value, &isNull) || isNull)
        return -1;
    return value;
}

std::string StoreTest::Text(const char* sql, std::initializer_list<DBValue> values)
{
    CDBStatement query(m_connection.get());
    std::string value;
    if (!query.Execute(sql, values) || !query.Fetch() || !query.GetText(1, &value))
        return "<none>";
    return value;
}

long StoreTest::CreateMessage(const std::string& path, eMessageType type, eMessageState state)
{
    CMsg msg;
    EXPECT_TRUE(msg.DBCreate(1, type, path.c_str(), 0, state, &Conn()));
    return msg.GetID();
}

long StoreTest::CreateHeader()
{
    CEMailHeader header(CreateMessage("/m/with-header"), 0, 0);
    EXPECT_TRUE(header.DBCreate(&Conn()));
    return header.GetID();
}

StoreTest::StoredMessage StoreTest::StoreParsedMessage(const std::string& path, const std::string& subject,
                                                      bool withFrom)
{
    StoredMessage stored;
    stored.msgID = CreateMessage(path);

    CEMailMessage message(stored.msgID, 1);
    CEMailHeader* header = message.GetHeaderPtr();
    header->SetSubject(subject.c_str());
    header->SetDate(915148800);
    EXPECT_TRUE(header->DBCreate(&Conn()));
    stored.headerID = header->GetID();
    CharString fromAddress("ann@example.org"), fromName("Ann O'Hara");
    CharString to1("bob@example.org"), to2("cy@example.org"), noName("");
    if (withFrom) {
        EXPECT_TRUE(header->DBCreateAddress(eAddrFrom, &fromAddress, &fromName, &Conn()));
    }
    EXPECT_TRUE(header->DBCreateAddress(eAddrTo, &to1, &noName, &Conn()));
    EXPECT_TRUE(header->DBCreateAddress(eAddrTo, &to2, &noName, &Conn()));

    CEMailContent* part = message.GetContentPtr();
    part->SetHdrID(stored.headerID);
    CharString type("text"), subtype("plain"), body("/tmp/body.txt"), charset("iso-8859-1"), file("a.txt");
    part->SetType(&type);
    part->SetSubtype(&subtype);
    part->SetData(&body);
    EXPECT_TRUE(part->DBCreate(&Conn()));
    stored.contentID = part->GetID();
    EXPECT_TRUE(part->DBCreateParameter(eAttributeCharset, &charset, &Conn()));
    EXPECT_TRUE(part->DBCreateDisposition(eAttributeFilename, &file, &Conn()));
    EXPECT_TRUE(CMsg(stored.msgID, 1).DBUpdateState(eStateParsed, &Conn()));
    return stored;
}

long StoreTest::RowsOfMessage(const StoredMessage& stored)
{
    return Number("SELECT COUNT(*) FROM Message WHERE ID = ?", {stored.msgID}) +
           Number("SELECT COUNT(*) FROM EMailHeader WHERE msgID = ?", {stored.msgID}) +
           Number("SELECT COUNT(*) FROM EMailAddress WHERE hdrID = ?", {stored.headerID}) +
           Number("SELECT COUNT(*) FROM EMailAddressType WHERE hdrID = ?", {stored.headerID}) +
           Number("SELECT COUNT(*) FROM EMailContent WHERE hdrID = ?", {stored.headerID}) +
           Number("SELECT COUNT(*) FROM EMailContentParameter WHERE contentID = ?", {stored.contentID});
}

std::vector<std::string> StoreTest::DatabaseErrors() const
{
    std::vector<std::string> errors;
    std::istringstream lines(qv::test::ReadFile(m_database->LogPath()));
    std::string line;
    while (std::getline(lines, line))
        if (line.find(" Error ") != std::string::npos && line.find("Database\t") != std::string::npos)
            errors.push_back(line);
    return errors;
}

std::string PathOfLength(std::size_t n)
{
    std::string path = "/tmp/it's|a \"path\" \xe9/";
    while (path.size() < n)
        path += static_cast<char>('a' + path.size() % 26);
    path.resize(n);
    return path;
}

} // namespace storetest
