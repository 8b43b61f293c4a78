// CDBConnection and CDBStatement against a real database: values bound, never pasted into SQL;
// long texts read whole; failures logged once; inserts that either store the row and name it,
// or store nothing.
#include "StoreTest.h"

#include "mailstore/CDBKeptQuery.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/DBTypes.h"
#include "mailstore/DBValue.h"
#include "mailstore/Transaction_private.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace storetest {
namespace {

class ConnectionTest : public StoreTest {};

TEST_P(ConnectionTest, BoundValuesKeepEveryByte)
{
    ASSERT_TRUE(Conn().DBExecute(
        "INSERT INTO Message (userID, type, data, MessageDateTime, state) VALUES (?, ?, ?, ?, ?)",
        {1, 1, kAwkwardText, 0, 1}));
    EXPECT_EQ(Text("SELECT data FROM Message WHERE data = ?", {kAwkwardText}), kAwkwardText);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Message WHERE data LIKE ?", {"%|quoted|%"}), 1);
    EXPECT_TRUE(DatabaseErrors().empty());
}

TEST_P(ConnectionTest, LongTextsAreReadWhole)
{
    ASSERT_TRUE(Conn().DBExecute("INSERT INTO Message (userID, type, data, state) VALUES (1, 1, 'x', 1)"));
    long msg = Number("SELECT MAX(ID) FROM Message");
    std::string subject;
    for (int i = 0; subject.size() < 100000; ++i)
        subject += "part " + std::to_string(i) + " of a very long subject|'; ";
    ASSERT_TRUE(Conn().DBExecute("INSERT INTO EMailHeader (msgID, subject) VALUES (?, ?)", {msg, subject}));
    EXPECT_EQ(Text("SELECT subject FROM EMailHeader WHERE msgID = ?", {msg}), subject);
}

TEST_P(ConnectionTest, AFailedStatementWritesOneErrorLineWithTheDriversText)
{
    EXPECT_EQ(Conn().DBExecute("SELEKT nothing FROM Message"), 0);
    auto errors = DatabaseErrors();
    ASSERT_EQ(errors.size(), 1u);
    // The statement is prepared, and a driver may find the fault at either step.
    EXPECT_TRUE(errors[0].find("SQLPrepare failed: [") != std::string::npos ||
                errors[0].find("SQLExecute failed: [") != std::string::npos)
        << errors[0];

    EXPECT_EQ(Conn().DBGetRowCount("NoSuchTable"), 0);
    EXPECT_EQ(DatabaseErrors().size(), 2u);
}

TEST_P(ConnectionTest, AStatementRunAgainTakesEachRunsValues)
{
    // Each text is prepared once; every run binds its own values, NULL and long texts included,
    // and a run that fails leaves the text usable.
    ASSERT_TRUE(Conn().DBExecute("INSERT INTO Message (userID, type, data, state) VALUES (1, 1, 'x', 1)"));
    long msg = Number("SELECT MAX(ID) FROM Message");
    const char* insert = "INSERT INTO EMailHeader (msgID, subject) VALUES (?, ?)";
    for (const DBValue& subject : {DBValue("first"), DBValue(), DBValue(std::string(5000, 'x'))})
        ASSERT_TRUE(Conn().DBExecute(insert, {msg, subject}));
    EXPECT_EQ(Conn().DBExecute(insert, {msg + 1000, "no such message"}), 0);
    ASSERT_TRUE(Conn().DBExecute(insert, {msg, "last"}));

    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailHeader WHERE msgID = ?", {msg}), 4);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailHeader WHERE subject IS NULL"), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailHeader WHERE subject = ?", {std::string(5000, 'x')}), 1);
    EXPECT_EQ(Text("SELECT subject FROM EMailHeader WHERE msgID = ? ORDER BY ID DESC", {msg}), "last");
}

TEST_P(ConnectionTest, TheEndOfTheRowsIsNoFailure)
{
    CDBStatement query(&Conn());
    ASSERT_TRUE(query.Execute("SELECT ID FROM Message WHERE state = ?", {4}));
    EXPECT_EQ(query.Fetch(), 0);
    EXPECT_EQ(query.Fetch(), 0);
    long rows = 99;
    EXPECT_EQ(Conn().DBExecute("UPDATE Message SET state = 5 WHERE ID = ?", {12345}, &rows), 1);
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(DatabaseErrors().empty());
}

TEST_P(ConnectionTest, InsertNamesTheRowItStored)
{
    long first = 0, second = 0;
    ASSERT_TRUE(Conn().DBInsert("INSERT INTO Message (userID, type, data, state) VALUES (?, ?, ?, ?)",
                                {1, 1, "first", 1}, "Message", "ID", &first));
    ASSERT_TRUE(Conn().DBInsert("INSERT INTO Message (userID, type, data, state) VALUES (?, ?, ?, ?)",
                                {1, 1, "second", 1}, "Message", "ID", &second));
    EXPECT_GT(second, first);
    EXPECT_EQ(Text("SELECT data FROM Message WHERE ID = ?", {first}), "first");
    EXPECT_EQ(Text("SELECT data FROM Message WHERE ID = ?", {second}), "second");
    EXPECT_FALSE(Conn().IsInTransaction());
}

TEST_P(ConnectionTest, AnInsertWhoseIDCannotBeReadLeavesNoRow)
{
    // A table whose ID column stays empty: the new row's ID cannot be read.
    ASSERT_TRUE(Conn().DBExecute("CREATE TABLE scratch (ID INTEGER, v TEXT)"));
    long id = -7;
    EXPECT_EQ(Conn().DBInsert("INSERT INTO scratch (v) VALUES (?)", {"lost?"}, "scratch", "ID", &id), 0);
    EXPECT_EQ(id, -7);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM scratch"), 0);
    EXPECT_FALSE(Conn().IsInTransaction());
    EXPECT_EQ(DatabaseErrors().size(), 1u);
    // The connection works as before.
    EXPECT_TRUE(Conn().DBExecute("INSERT INTO scratch (ID, v) VALUES (1, 'kept')"));
    EXPECT_EQ(Number("SELECT COUNT(*) FROM scratch"), 1);
}

TEST_P(ConnectionTest, TransactionsCommitOrLeaveNothing)
{
    ASSERT_TRUE(Conn().DBBeginTransaction());
    EXPECT_EQ(Conn().DBBeginTransaction(), 0);
    ASSERT_TRUE(Conn().DBExecute("INSERT INTO Message (userID, type, data, state) VALUES (1, 1, 'gone', 1)"));
    ASSERT_TRUE(Conn().DBRollbackTransaction());
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Message"), 0);

    ASSERT_TRUE(Conn().DBBeginTransaction(DBIsolation::Snapshot));
    ASSERT_TRUE(Conn().DBExecute("INSERT INTO Message (userID, type, data, state) VALUES (1, 1, 'kept', 1)"));
    ASSERT_TRUE(Conn().DBCommitTransaction());
    CDBConnection other;
    CDBStatement query(&other);
    long count = 0;
    ASSERT_TRUE(query.Execute("SELECT COUNT(*) FROM Message") && query.Fetch() && query.GetLong(1, &count));
    EXPECT_EQ(count, 1);
}

// Several messages' rows in one transaction: a savepoint undoes one of them without the others,
// also after a statement of it failed (which ends a PostgreSQL transaction unless rolled back to
// a savepoint).
TEST_P(ConnectionTest, ASavepointUndoesWhatCameAfterItAndKeepsTheRest)
{
    const char* insert = "INSERT INTO Message (userID, type, data, state) VALUES (1, 1, ?, 1)";
    EXPECT_EQ(qv::db::SetSavepoint(&Conn(), "qv_test"), 0) << "no transaction is open";
    ASSERT_TRUE(Conn().DBBeginTransaction(DBIsolation::Snapshot));
    ASSERT_TRUE(Conn().DBExecute(insert, {"first"}));
    ASSERT_EQ(qv::db::SetSavepoint(&Conn(), "qv_test"), 1);
    ASSERT_TRUE(Conn().DBExecute(insert, {"undone"}));
    EXPECT_EQ(Conn().DBExecute("INSERT INTO Message (userID, type, data, state) VALUES (1, 1, ?, NULL)", {"refused"}), 0);
    ASSERT_EQ(qv::db::RollbackToSavepoint(&Conn(), "qv_test"), 1);
    ASSERT_EQ(qv::db::SetSavepoint(&Conn(), "qv_test"), 1);
    ASSERT_TRUE(Conn().DBExecute(insert, {"last"}));
    ASSERT_EQ(qv::db::ReleaseSavepoint(&Conn(), "qv_test"), 1);
    ASSERT_TRUE(Conn().DBCommitTransaction());

    CDBConnection other;
    CDBStatement query(&other);
    ASSERT_TRUE(query.Execute("SELECT data FROM Message ORDER BY ID"));
    std::vector<std::string> stored;
    for (std::string data; query.Fetch() && query.GetText(1, &data);)
        stored.push_back(data);
    EXPECT_EQ(stored, (std::vector<std::string>{"first", "last"}));
}

TEST_P(ConnectionTest, IntegerColumnsFillTheCallersBufferExactly)
{
    ASSERT_TRUE(Conn().DBExecute("INSERT INTO Message (userID, type, data, state) VALUES (1, 1, 'x', 1)"));
    const long id = Number("SELECT MAX(ID) FROM Message");
    for (int cType : {eDBCLong, eDBCSLong, eDBCDefault}) {
        SCOPED_TRACE(cType);
        long wide = -1; // every bit set: a 4-byte write would leave the upper half
        std::int32_t narrow = -1;
        CDBStatement query(&Conn());
        ASSERT_TRUE(query.Execute("SELECT ID, ID FROM Message WHERE ID = ?", {id}));
        ASSERT_TRUE(Conn().DBGet(query.GetHandle(), 1, cType, &wide, sizeof wide));
        ASSERT_TRUE(Conn().GetData(query.GetHandle(), 2, eDBCSLong, &narrow, sizeof narrow, nullptr, 1));
        EXPECT_EQ(wide, id);
        EXPECT_EQ(narrow, id);
    }
}

TEST_P(ConnectionTest, ForeignKeysCascadeOnEveryConnection)
{
    ASSERT_TRUE(Conn().DBExecute("INSERT INTO Message (userID, type, data, state) VALUES (1, 1, 'x', 1)"));
    const long msg = Number("SELECT MAX(ID) FROM Message");
    ASSERT_TRUE(Conn().DBExecute("INSERT INTO EMailHeader (msgID, subject) VALUES (?, 's')", {msg}));
    // A header of a message that does not exist is refused.
    EXPECT_EQ(Conn().DBExecute("INSERT INTO EMailHeader (msgID, subject) VALUES (?, 's')", {msg + 100}), 0);
    ASSERT_TRUE(Conn().DBExecute("DELETE FROM Message WHERE ID = ?", {msg}));
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailHeader"), 0);
}

TEST_P(ConnectionTest, ChangesCountTheRowsTheyChanged)
{
    struct Case {
        const char* sql;
        long rows;
    };
    const Case cases[] = {
        {"INSERT INTO Message (userID, type, data, state) VALUES (1, 1, 'a', 1)", 1},
        {"INSERT INTO Message (userID, type, data, state) VALUES (1, 1, 'b', 1)", 1},
        {"UPDATE Message SET state = 2 WHERE state = 1", 2},
        {"UPDATE Message SET state = 3 WHERE data = 'none'", 0},
        {"DELETE FROM Message WHERE data = 'a'", 1},
        {"DELETE FROM Message WHERE data = 'a'", 0},
        {"DELETE FROM Message", 1},
    };
    // Twice on a connection (the second time its kept statements run again), and on SQLite once
    // more with a driver that reads rows only as they are fetched.
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 2) {
            if (!m_database->FetchRowsOneByOne())
                break;
            m_connection = std::make_unique<CDBConnection>();
        }
        for (const Case& c : cases) {
            long rows = -1;
            ASSERT_TRUE(Conn().DBExecute(c.sql, {}, &rows)) << c.sql;
            EXPECT_EQ(rows, c.rows) << "pass " << pass << ": " << c.sql;
        }
        EXPECT_EQ(Number("SELECT COUNT(*) FROM Message"), 0);
    }
}

TEST_P(ConnectionTest, AChangeRunAgainIsCompiledOnce)
{
    if (GetParam() != qv::test::Backend::Sqlite)
        GTEST_SKIP() << "the trace of the SQLite driver";
    const std::string trace = m_database->OdbcIniPath() + ".trace";
    std::remove(trace.c_str()); // the driver adds to it
    ASSERT_TRUE(m_database->TraceDriverCalls(trace));
    m_connection = std::make_unique<CDBConnection>();
    const char* statements[] = {
        "INSERT INTO Message (userID, type, data, state) VALUES (1, 1, ?, 1)",
        "UPDATE Message SET state = 2 WHERE data = ?",
        "DELETE FROM Message WHERE data = ?",
    };
    for (const char* sql : statements)
        for (const char* data : {"a", "b", "c"})
            ASSERT_TRUE(Conn().DBExecute(sql, {data})) << sql;
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Message"), 0);
    m_connection.reset();

    std::ifstream in(trace);
    std::vector<std::string> compiled;
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("-- sqlite3_prepare"))
            compiled.push_back(line);
    for (const char* sql : statements) {
        long times = 0;
        for (const std::string& line : compiled)
            times += line.find(sql) != std::string::npos ? 1 : 0;
        EXPECT_EQ(times, 1) << sql;
    }

    // A driver that reads rows as they are fetched still runs every change, each time, also
    // while a query of the connection has rows left to read.
    ASSERT_TRUE(m_database->FetchRowsOneByOne());
    m_connection = std::make_unique<CDBConnection>();
    for (const char* data : {"x", "y"})
        ASSERT_TRUE(Conn().DBExecute(statements[0], {data}));
    CDBStatement reading(&Conn());
    ASSERT_TRUE(reading.Execute("SELECT ID FROM Message") && reading.Fetch());
    for (const char* data : {"a", "b", "c", "d"})
        ASSERT_TRUE(Conn().DBExecute(statements[0], {data}));
    reading.Close();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Message"), 6);
}

TEST_P(ConnectionTest, AKeptQueryReadsEachRunsRowsAndOutlivesAFailure)
{
    const std::string trace = m_database->OdbcIniPath() + ".trace";
    std::remove(trace.c_str()); // the driver adds to it
    if (m_database->TraceDriverCalls(trace))
        m_connection = std::make_unique<CDBConnection>();
    for (const char* data : {"a", "b"})
        ASSERT_TRUE(Conn().DBExecute("INSERT INTO Message (userID, type, data, state) VALUES (1, 1, ?, 1)", {data}));
    const char* sql = "SELECT data FROM Message WHERE data = ?";
    auto read = [&](const char* data) {
        CDBKeptQuery query(&Conn(), sql, {data});
        std::string text = "<not run>";
        if (query.Ran())
            text = query.Rows().Fetch() && query.Rows().GetText(1, &text) ? text : "<none>";
        return text;
    };
    EXPECT_EQ(read("a"), "a");
    EXPECT_EQ(read("b"), "b");
    EXPECT_EQ(read("c"), "<none>");
    EXPECT_EQ(read("a"), "a");
    ASSERT_TRUE(Conn().DBExecute("ALTER TABLE Message RENAME TO MessageAway"));
    EXPECT_EQ(read("a"), "<not run>");
    ASSERT_TRUE(Conn().DBExecute("ALTER TABLE MessageAway RENAME TO Message"));
    EXPECT_EQ(read("b"), "b");
    m_connection.reset();

    if (GetParam() != qv::test::Backend::Sqlite)
        return;
    // Compiled once until the failure, once after it.
    std::ifstream in(trace);
    long compiled = 0;
    for (std::string line; std::getline(in, line);)
        compiled += line.starts_with("-- sqlite3_prepare") && line.find(sql) != std::string::npos ? 1 : 0;
    EXPECT_EQ(compiled, 2);
}

QV_INSTANTIATE_STORE_TEST(ConnectionTest);

} // namespace
} // namespace storetest
