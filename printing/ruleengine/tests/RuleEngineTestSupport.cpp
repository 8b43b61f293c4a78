#include "printing/ruleengine/tests/RuleEngineTestSupport.h"

#include "mailstore/CDBStatement.h"
#include "mailstore/CMsg.h"
#include "mailstore/CRegPublication.h"
#include "mailstore/CUserChoices.h"
#include "parser/tests/ParsedMail.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"
#include "printing/ruleengine/RuleRun.h"

#include <atomic>

namespace re_test {

void Configure(std::optional<unsigned char> printFlag, const std::vector<Instruction>& instructions)
{
    const LONG deleted = RegDeleteTreeA(HKEY_LOCAL_MACHINE, CRegPublication::s_pszRuleEngineKey);
    ASSERT_TRUE(deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND) << deleted;
    if (printFlag) {
        ASSERT_TRUE(CUserChoices(1).SetPrintFlag(*printFlag));
    }
    for (const Instruction& wanted : instructions) {
        CRegPublication* made = CRegPublication::MakeNew();
        ASSERT_NE(made, nullptr);
        made->SetSender(wanted.sender.c_str());
        made->SetSubjectKeyword(wanted.subjectKeyword.c_str());
        made->SetSubjectLogic(wanted.subjectLogic);
        made->SetBodyKeyword(wanted.bodyKeyword.c_str());
        made->SetBodyLogic(wanted.bodyLogic);
        made->SetActive(wanted.active);
        const bool created = made->Create();
        made->Destroy();
        ASSERT_TRUE(created);
    }
}

void StoredMailTest::SetUp()
{
    m_database = std::make_unique<qv::test::TestDatabase>(qv::test::Backend::Sqlite);
    QV_START_TEST_DATABASE(*m_database);
    m_connection = std::make_unique<CDBConnection>();
    ASSERT_TRUE(m_connection->IsConnected());
}

void StoredMailTest::TearDown()
{
    m_connection.reset();
    m_database.reset();
}

long StoredMailTest::StoreMail(const std::string& text)
{
    return qv::test::StoreParsedMail(text, m_connection.get());
}

long StoredMailTest::StoreFixture(const std::string& name)
{
    return StoreMail(qv::test::ReadFile(qv::test::SourceDir() + "/parser/tests/fixtures/" + name + ".eml"));
}

long StoredMailTest::State(long messageID)
{
    CMsg row(messageID, 1);
    return row.DBGetState(m_connection.get());
}

void StoredMailTest::ResetStates()
{
    ASSERT_EQ(m_connection->DBExecute("UPDATE Message SET state = ? WHERE state = ?",
                                      {static_cast<long>(eStateParsed), static_cast<long>(eStateToPrint)}),
              1);
}

std::string StoredMailTest::MessageFile(long messageID)
{
    CMsg row(messageID, 1);
    return row.DBGetDataCStr(m_connection.get());
}

std::string StoredMailTest::FileText(long messageID)
{
    return qv::test::ReadFile(MessageFile(messageID));
}

std::vector<std::string> StoredMailTest::PartFiles(long messageID)
{
    std::vector<std::string> paths;
    CDBStatement query(m_connection.get());
    EXPECT_EQ(query.Execute("SELECT c.data FROM EMailContent c JOIN EMailHeader h ON h.ID = c.hdrID "
                            "WHERE h.msgID = ? ORDER BY h.ID, c.ID",
                            {messageID}),
              1);
    while (query.Fetch()) {
        std::string path;
        query.GetText(1, &path);
        paths.push_back(path);
    }
    return paths;
}

HRESULT StoredMailTest::RunRules()
{
    const std::atomic<int> running{1};
    return qv::rules::RuleRun(&m_host, running).Run();
}

} // namespace re_test
