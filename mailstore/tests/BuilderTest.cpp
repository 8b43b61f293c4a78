// CDBsql: statements with markers and their values, in order; texts too long for their column
// refused with a log line. No database needed.
#include "LogTestHelpers.h"
#include "mailstore/CDBsql.h"
#include "mailstore/CEMailContentParameter.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Values(const CDBsql& builder)
{
    std::vector<std::string> values;
    for (const DBValue& value : builder.GetValues())
        values.push_back(value.GetKind() == DBValue::Kind::Text ? "'" + value.GetText() + "'"
                                                                : std::to_string(value.GetInteger()));
    return values;
}

using Strings = std::vector<std::string>;

TEST(Builder, ConditionsBecomeMarkersWithTheirValuesInOrder)
{
    CDBsql sql;
    CharString out("old text");
    sql.DBSelectQuery(out, "EMailHeader", "ID");
    EXPECT_STREQ(out, "SELECT ID FROM EMailHeader");
    EXPECT_TRUE(Values(sql).empty());

    sql.DBSelectQuery(out, "MESSAGE", "ID", "USERID", 1, "STATE", 2);
    EXPECT_STREQ(out, "SELECT ID FROM MESSAGE WHERE USERID = ? AND STATE = ?");
    EXPECT_EQ(Values(sql), (Strings{"1", "2"}));

    CharString id("it's a|b");
    sql.DBSelectQuery(out, "EMailHeader", "ID", "partialID", &id, "partialnumber", 1);
    EXPECT_STREQ(out, "SELECT ID FROM EMailHeader WHERE partialID = ? AND partialnumber = ?");
    EXPECT_EQ(Values(sql), (Strings{"'it's a|b'", "1"}));

    sql.DBDeleteQuery(out, "Message", "ID", 7);
    EXPECT_STREQ(out, "DELETE  FROM Message WHERE ID = ?");
    sql.DBSelectMaxQuery(out, "Message", "ID");
    EXPECT_STREQ(out, "SELECT  MAX  (ID)  FROM Message");
    EXPECT_TRUE(Values(sql).empty());
    sql.DBGetRowCountMatchTextQuery(out, "EMailAddress", "address", CharString("a'b"));
    EXPECT_STREQ(out, "SELECT COUNT(*) FROM EMailAddress WHERE address = ?");
    EXPECT_EQ(Values(sql), (Strings{"'a'b'"}));
}

TEST(Builder, InsertAndUpdateListTheirColumns)
{
    CDBsql sql;
    CharString out;
    CDBsqlColumn columns[] = {
        {eColumnLong, "userID", 1L}, {eColumnLong, "type", 1L}, {eColumnText, "data", "c:'|.txt"},
        {eColumnLong, "MessageDateTime", 0L}, {eColumnLong, "state", 1L},
    };
    sql.DBInsertBeginQuery(out, "Message");
    for (CDBsqlColumn& column : columns)
        sql.DBInsertAddColToQuery(&column);
    EXPECT_EQ(sql.DBInsertEndQuery(out), 1);
    EXPECT_STREQ(out, "INSERT INTO Message (userID,type,data,MessageDateTime,state)  VALUES  (?,?,?,?,?) ");
    EXPECT_EQ(Values(sql), (Strings{"1", "1", "'c:'|.txt'", "0", "1"}));

    sql.DBUpdateBeginQuery(out, "Message");
    sql.DBUpdateAddLongColToQuery(out, "userID", 1, 1);
    sql.DBUpdateAddTextColToQuery(out, "data", "c.txt", 0);
    sql.DBUpdateAddLongColToQuery(out, "state", 4, 0);
    sql.DBUpdateAddWhereToQuery(out, "ID", 7);
    sql.DBUpdateEndQuery();
    EXPECT_STREQ(out, "UPDATE Message SET userID = ?,data = ?,state = ? WHERE ID = ?");
    EXPECT_EQ(Values(sql), (Strings{"1", "'c.txt'", "4", "7"}));

    sql.DBUpdateLongDataQuery(out, "Message", "state", 5, "type", 16, 2);
    EXPECT_STREQ(out, "UPDATE Message SET state = ? WHERE type = ?");
    sql.DBUpdateLongDataQuery(out, "Message", "state", 4, "state", 17, 4);
    EXPECT_STREQ(out, "UPDATE Message SET state = ? WHERE state < ?");
}

TEST(Builder, KeywordsOutsideTheTableAddNothing)
{
    EXPECT_STREQ(CDBsql::GetKeyword(1), "SELECT ");
    EXPECT_STREQ(CDBsql::GetKeyword(22), "%");
    EXPECT_STREQ(CDBsql::GetKeyword(0), "");
    EXPECT_STREQ(CDBsql::GetKeyword(23), "");
}

TEST(Builder, ATextLongerThanItsColumnIsRefusedWithALogLine)
{
    std::string log = logtest::MakeInstallFolder() + "/Quorvex log.txt";
    CDBsql sql;
    CharString out;
    CDBsqlColumn fits(eColumnText, "data", std::string(4096, 'p').c_str());
    sql.DBInsertBeginQuery(out, "Message");
    sql.DBInsertAddColToQuery(&fits);
    EXPECT_EQ(sql.DBInsertEndQuery(out), 1);
    EXPECT_FALSE(sql.IsRefused());

    CDBsqlColumn tooLong(eColumnText, "DATA", std::string(4097, 'p').c_str());
    sql.DBInsertBeginQuery(out, "MESSAGE");
    sql.DBInsertAddColToQuery(&tooLong);
    EXPECT_EQ(sql.DBInsertEndQuery(out), 0);
    EXPECT_TRUE(sql.IsRefused());
    auto lines = logtest::ReadLines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Error      Database\tNot stored: a value of 4097 bytes"), std::string::npos)
        << lines[0];

    // A new statement starts clean; unlimited columns take any length.
    sql.DBUpdateBeginQuery(out, "EMailHeader");
    EXPECT_EQ(sql.DBUpdateAddTextColToQuery(out, "subject", std::string(100000, 's').c_str(), 1), 1);
    EXPECT_EQ(sql.DBUpdateAddTextColToQuery(out, "partialfilename", std::string(5000, 'p').c_str(), 0), 0);
    EXPECT_TRUE(sql.IsRefused());
}

TEST(MIMETypeNames, EveryCodeHasItsNameAndOthersNone)
{
    const std::pair<long, const char*> names[] = {
        {0, "Application"}, {1, "octet-stream"}, {9, "Message"}, {10, "RFC822"}, {18, "Alternative"},
        {23, "Html"},       {25, "MPEG"},        {26, ""},       {-1, ""},
    };
    for (const auto& [code, name] : names) {
        CharString out("stale");
        CEMailContentParameter::MapMIMEType(static_cast<enumMIMEType>(code), &out);
        EXPECT_STREQ(out.GetSafeBufferPtr(), name) << code;
    }
}

} // namespace
