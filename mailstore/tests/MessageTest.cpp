// CMsg, CEMailMessage and CDBEMailMsgIDIterator: round trips, state moves, the cursors, the
// delete of a whole message, and new IDs while two connections insert at once.
#include "StoreTest.h"

#include "mailstore/CDBEMailMsgIDIterator.h"
#include "mailstore/CEMailMessage.h"
#include "platform/testsupport/TestSupport.h"

#include <set>
#include <thread>

namespace storetest {
namespace {

class MessageTest : public StoreTest {
protected:
    std::vector<long> Walk(long type, long state)
    {
        std::vector<long> ids;
        CDBEMailMsgIDIterator cursor(&Conn(), 1, type, state);
        long id = -1;
        while (cursor.Next(id))
            ids.push_back(id);
        EXPECT_EQ(cursor.Next(id), 0);
        return ids;
    }
};

struct PathCase {
    const char* label;
    std::string path;
};

class MessagePathTest : public MessageTest {};

TEST_P(MessagePathTest, PathsSurviveTheRoundTripWhole)
{
    const PathCase cases[] = {
        {"quotes, bars and upper-half bytes", "/var/quorvex/" + kAwkwardText},
        {"a bar at the start", "|leading bar"},
        {"1,000 bytes", PathOfLength(1000)},
        {"4,096 bytes, the column's width", PathOfLength(4096)},
        {"empty", ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.label);
        CMsg created;
        ASSERT_TRUE(created.DBCreate(1, eTypeFetched, c.path.c_str(), 0, eStateNew, nullptr));
        ASSERT_GT(created.GetID(), 0);

        CEMailMessage whole(created.GetID(), 0);
        ASSERT_TRUE(whole.DBGet(nullptr));
        EXPECT_EQ(whole.GetDataCStr(), c.path);
        EXPECT_EQ(whole.GetUserID(), 1);
        EXPECT_EQ(whole.GetType(), eTypeFetched);
        EXPECT_EQ(whole.GetState(), eStateNew);

        CMsg column(created.GetID(), 1);
        EXPECT_EQ(column.DBGetDataCStr(&Conn()), c.path);
    }
    EXPECT_TRUE(DatabaseErrors().empty());
}

TEST_P(MessagePathTest, APathLongerThanItsColumnIsRefusedNotCut)
{
    CMsg msg;
    EXPECT_EQ(msg.DBCreate(1, eTypeFetched, PathOfLength(4097).c_str(), 0, eStateNew, &Conn()), 0);
    EXPECT_EQ(msg.GetID(), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Message"), 0);
    auto errors = DatabaseErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Not stored: a value of 4097 bytes"), std::string::npos) << errors[0];
}

TEST_P(MessageTest, CreateSetsTheIDOnceAndUpdatesWriteTheRow)
{
    CMsg msg;
    ASSERT_TRUE(msg.DBCreate(1, eTypeFetched, "a.txt", 0, eStateNew, &Conn()));
    const long id = msg.GetID();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Message WHERE ID = ? AND state = 1", {id}), 1);
    EXPECT_EQ(msg.DBCreate(&Conn()), 0); // an object with an ID is never inserted again
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Message"), 1);

    msg.SetData("c.txt");
    msg.SetState(eStateProcessed);
    msg.SetDatetime(42);
    ASSERT_TRUE(msg.DBUpdate(&Conn()));
    CMsg reader(id, 0);
    EXPECT_STREQ(reader.DBGetDataCStr(nullptr), "c.txt");
    EXPECT_EQ(reader.DBGetState(nullptr), eStateProcessed);
    EXPECT_EQ(reader.DBGetDatetime(nullptr), 42);
    EXPECT_EQ(reader.DBGetUserID(nullptr), 1);
    EXPECT_EQ(reader.DBGetType(nullptr), eTypeFetched);

    CMsg missing(id + 1000, 1);
    EXPECT_EQ(missing.DBUpdate(&Conn()), 0);
    EXPECT_EQ(missing.DBUpdateState(eStateRetired, &Conn()), 0);
    EXPECT_STREQ(missing.DBGetDataCStr(&Conn()), "");
}

TEST_P(MessageTest, StateMovesAndTheCursorsByStateAndType)
{
    const long fetched1 = CreateMessage("f1", eTypeFetched, eStateParsed);
    const long joined = CreateMessage("j1", eTypeReassembled, eStateParsed);
    const long fetched2 = CreateMessage("f2", eTypeFetched, eStateParsed);
    const long ready = CreateMessage("r1", eTypeFetched, eStateProcessed);

    EXPECT_EQ(Walk(0, eStateParsed), (std::vector<long>{fetched1, joined, fetched2}));
    EXPECT_EQ(Walk(eTypeReassembled, eStateParsed), (std::vector<long>{joined}));
    EXPECT_EQ(Walk(eTypeFetched, eStateParsed), (std::vector<long>{fetched1, fetched2}));
    EXPECT_TRUE(Walk(0, eStateToPrint).empty());

    CMsg toPrint(fetched2, 1);
    ASSERT_TRUE(toPrint.DBUpdateState(eStateToPrint, &Conn()));
    CMsg noID;
    EXPECT_EQ(noID.DBUpdateState(eStateRetired, &Conn()), 0);
    EXPECT_EQ(noID.GetState(), eStateRetired);

    // The host's moves at the end of a transaction, as statements with values.
    ASSERT_TRUE(Conn().DBExecute("update MESSAGE set state = ? where type = ?", {eStateRetired, eTypeReassembled}));
    ASSERT_TRUE(Conn().DBExecute("update MESSAGE set state = ? where state < ? and state > ?",
                                 {eStateProcessed, eStateProcessed, eStateNew}));
    EXPECT_EQ(Walk(0, eStateProcessed), (std::vector<long>{fetched1, fetched2, ready}));
    EXPECT_EQ(Walk(0, eStateRetired), (std::vector<long>{joined}));

    CMsg counter;
    EXPECT_EQ(counter.DBGetMsgCount(1, eStateProcessed, &Conn()), 3);
    EXPECT_EQ(counter.DBGetMsgCount(1, nullptr), 4);
    EXPECT_EQ(counter.DBGetMsgCount(2, nullptr), 0);
    EXPECT_EQ(counter.DBGetMsgCount(&Conn()), 4);
    long count = 0;
    const long* ids = counter.DBGetIDArray(eStateRetired, 1, &count, &Conn());
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ids[0], joined);
    EXPECT_EQ(counter.DBGetIDArray(eStateNew, 1, &count, &Conn()), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_P(MessageTest, DeleteLeavesNoRowOfTheMessageBehind)
{
    StoredMessage gone = StoreParsedMessage("/m/gone", "bye");
    ASSERT_FALSE(HasFatalFailure());
    StoredMessage kept = StoreParsedMessage("/m/kept", "stay");
    ASSERT_FALSE(HasFatalFailure());
    // A second header of the same message, as an attached message gets.
    CEMailHeader attached(gone.msgID, 0, 0);
    ASSERT_TRUE(attached.DBCreate(&Conn()));
    CharString from("x@example.org"), name("X");
    ASSERT_TRUE(attached.DBCreateAddress(eAddrFrom, &from, &name, &Conn()));
    const long keptRows = RowsOfMessage(kept);
    ASSERT_EQ(RowsOfMessage(gone), 1 + 1 + 3 + 3 + 1 + 2 + 1); // the attached header counts once

    CMsg msg(gone.msgID, 1);
    ASSERT_TRUE(msg.DBDelete(nullptr));
    EXPECT_EQ(RowsOfMessage(gone), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailAddress WHERE hdrID = ?", {attached.GetID()}), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailAddressType WHERE hdrID = ?", {attached.GetID()}), 0);
    EXPECT_EQ(RowsOfMessage(kept), keptRows);

    CMsg noRows;
    EXPECT_EQ(noRows.DBDelete(&Conn()), 1);
}

TEST_P(MessageTest, MessageKeepsItsHeaderPartAndStream)
{
    std::string path = qv::test::MakeTempDir("msg") + "/1234";
    qv::test::WriteFile(path, "Subject: hi\r\n\r\nbody\r\n");
    const long id = CreateMessage(path, eTypeFetched, eStateNew);
    CEMailMessage message(id, 1);
    EXPECT_EQ(message.GetDataStream(), nullptr); // no path yet
    ASSERT_TRUE(message.DBGet(&Conn()));
    std::ifstream* stream = message.GetDataStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(message.GetDataStream(), stream);
    std::string first;
    std::getline(*stream, first);
    EXPECT_EQ(first, "Subject: hi\r");

    EXPECT_EQ(message.GetHeaderPtr()->GetMsgID(), id);
    EXPECT_EQ(message.GetHeaderPtr(), message.GetHeaderPtr());
    CEMailContent* part = message.GetContentPtr();
    EXPECT_EQ(part->GetHdrID(), id);
    message.ClearContentPtr();
    EXPECT_EQ(message.GetContentPtr()->GetID(), 0);

    CEMailMessage gone(id + 1000, 1);
    EXPECT_EQ(gone.DBGet(&Conn()), 0);
    EXPECT_EQ(CEMailMessage(0, 1).DBGet(&Conn()), 0);
}

TEST_P(MessageTest, ConcurrentInsertersEachGetTheirOwnRowsID)
{
    // Each insert on its own, and inserts in batches inside transactions of the caller's (of the
    // default isolation, in which other connections' commits are visible).
    for (const int batch : {1, 3}) {
        SCOPED_TRACE("batch " + std::to_string(batch));
        constexpr int kPerThread = 500;
        struct Result {
            std::vector<std::pair<long, std::string>> rows;
            int failures = 0;
        };
        Result results[2];
        auto insert = [&](int thread) {
            CDBConnection connection;
            for (int i = 0; i < kPerThread; ++i) {
                if (batch > 1 && i % batch == 0 && !connection.DBBeginTransaction())
                    ++results[thread].failures;
                std::string path = "/b" + std::to_string(batch) + "/t" + std::to_string(thread) + "/" + std::to_string(i);
                CMsg msg;
                if (msg.DBCreate(1, eTypeFetched, path.c_str(), 0, eStateNew, &connection))
                    results[thread].rows.emplace_back(msg.GetID(), path);
                else
                    ++results[thread].failures;
                if (batch > 1 && (i % batch == batch - 1 || i == kPerThread - 1) && !connection.DBCommitTransaction())
                    ++results[thread].failures;
            }
        };
        std::thread a(insert, 0), b(insert, 1);
        a.join();
        b.join();

        std::set<long> ids;
        for (const Result& result : results) {
            EXPECT_EQ(result.failures, 0);
            for (const auto& [id, path] : result.rows) {
                EXPECT_TRUE(ids.insert(id).second) << "ID " << id << " returned twice";
                ASSERT_EQ(Text("SELECT data FROM Message WHERE ID = ?", {id}), path) << "ID " << id;
            }
        }
        EXPECT_EQ(ids.size(), 2u * kPerThread);
        EXPECT_EQ(Number("SELECT COUNT(*) FROM Message WHERE data LIKE ?", {"/b" + std::to_string(batch) + "/%"}),
                  2 * kPerThread);
    }
}

QV_INSTANTIATE_STORE_TEST(MessageTest);
QV_INSTANTIATE_STORE_TEST(MessagePathTest);

} // namespace
} // namespace storetest
