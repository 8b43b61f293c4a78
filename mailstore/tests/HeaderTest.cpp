// CEMailHeader, CEMailAddress and CEMailAddressType: round trips, the address walk, the writers
// that change the row, addresses stored with their links or not at all, and the view ruleview.
#include "StoreTest.h"

#include "mailstore/CDBStatement.h"
#include "mailstore/CEMailHeader.h"
#include "mailstore/CMsg.h"

namespace storetest {
namespace {

class HeaderTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            m_msgID = CreateMessage("/m/1");
    }

    long m_msgID = 0;
};

TEST_P(HeaderTest, EveryColumnSurvivesTheRoundTrip)
{
    const std::string subject = "Re: " + kAwkwardText;
    const std::string partialPath = PathOfLength(1000);
    CEMailHeader header(m_msgID, 0, 915148800);
    header.SetSubject(subject.c_str());
    header.SetPartialFilename(partialPath.c_str());
    header.SetPartialNumber(2);
    header.SetPartialTotal(3);
    header.SetPartialID("id'|\"1");
    header.SetSubType("partial");
    header.SetContentBase("http://example.org/a|b/");
    header.SetContentVector("vector");
    header.SetContentProvider("provider");
    header.SetContentUnsubscribe("mailto:off@example.org");
    header.SetMessageid("<m'1@example.org>");
    header.SeInReplyTo("<r|1@example.org>");
    header.SetComment("comment");
    header.SetEncrypted("");
    EXPECT_EQ(header.DBCreate(nullptr), 0); // needs the caller's connection
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailHeader"), 0);
    ASSERT_TRUE(header.DBCreate(&Conn()));
    ASSERT_GT(header.GetID(), 0);

    CEMailHeader reader(m_msgID, header.GetID(), 0);
    EXPECT_EQ(reader.DBGetDate(nullptr), 915148800);
    EXPECT_EQ(reader.DBGetSubjectCStr(&Conn()), subject);
    EXPECT_EQ(reader.DBGetPartialFilenameCStr(&Conn()), partialPath);
    EXPECT_EQ(reader.DBGetNumber(&Conn()), 2);
    EXPECT_EQ(reader.DBGetTotal(&Conn()), 3);
    EXPECT_STREQ(reader.DBGetPartialIDCStr(&Conn()), "id'|\"1");
    EXPECT_STREQ(reader.DBGetSubTypeCStr(&Conn()), "partial");
    EXPECT_STREQ(reader.DBGetContentBaseCStr(&Conn()), "http://example.org/a|b/");
    EXPECT_STREQ(reader.DBGetContentVectorCStr(&Conn()), "vector");
    EXPECT_STREQ(reader.DBGetContentProviderCStr(&Conn()), "provider");
    EXPECT_STREQ(reader.DBGetContentUnsubscribeCStr(&Conn()), "mailto:off@example.org");
    EXPECT_STREQ(reader.DBGetMessageidCStr(&Conn()), "<m'1@example.org>");
    EXPECT_STREQ(reader.DBGetInReplyToCStr(&Conn()), "<r|1@example.org>");
    EXPECT_STREQ(reader.DBGetCommentCStr(&Conn()), "comment");
    EXPECT_STREQ(reader.DBGetEncryptedCStr(&Conn()), "");

    // A header of another message with the same ID reads nothing.
    CEMailHeader stranger(m_msgID + 1, header.GetID(), 0);
    EXPECT_STREQ(stranger.DBGetSubjectCStr(&Conn()), "");

    EXPECT_EQ(header.DBGetHeaderCount(m_msgID, &Conn()), 1);
    EXPECT_EQ(header.DBGetHeaderCount(&Conn()), 1);
    EXPECT_TRUE(DatabaseErrors().empty());
}

TEST_P(HeaderTest, WritersChangeTheRowWithTheHeadersID)
{
    CEMailHeader header(m_msgID, 0, 0);
    header.SetSubject("old");
    ASSERT_TRUE(header.DBCreate(&Conn()));
    CEMailHeader other(m_msgID, 0, 0);
    other.SetSubject("other");
    ASSERT_TRUE(other.DBCreate(&Conn()));

    ASSERT_TRUE(header.DBUpdateSubject(kAwkwardText.c_str(), &Conn()));
    ASSERT_TRUE(header.DBUpdateDate(1234, &Conn()));
    EXPECT_EQ(Text("SELECT subject FROM EMailHeader WHERE ID = ?", {header.GetID()}), kAwkwardText);
    EXPECT_EQ(Number("SELECT headerDateTime FROM EMailHeader WHERE ID = ?", {header.GetID()}), 1234);

    // The full update writes every column.
    header.SetSubject("new subject");
    header.SetMessageid("<new@example.org>");
    header.SetPartialNumber(7);
    ASSERT_TRUE(header.DBUpdate(&Conn()));
    EXPECT_EQ(Text("SELECT subject FROM EMailHeader WHERE ID = ?", {header.GetID()}), "new subject");
    EXPECT_EQ(Text("SELECT messageid FROM EMailHeader WHERE ID = ?", {header.GetID()}), "<new@example.org>");
    EXPECT_EQ(Number("SELECT partialnumber FROM EMailHeader WHERE ID = ?", {header.GetID()}), 7);
    EXPECT_EQ(Text("SELECT subject FROM EMailHeader WHERE ID = ?", {other.GetID()}), "other");

    CEMailHeader unsaved(m_msgID, 0, 0);
    EXPECT_EQ(unsaved.DBUpdate(&Conn()), 0);
    EXPECT_EQ(unsaved.DBUpdateSubject("x", &Conn()), 0);
    EXPECT_EQ(unsaved.DBDelete(&Conn()), 0);

    // The delete removes the header with its addresses, and nothing else.
    CharString to("to@example.org"), name("T");
    ASSERT_TRUE(header.DBCreateAddress(eAddrTo, &to, &name, &Conn()));
    ASSERT_TRUE(header.DBDelete(&Conn()));
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailHeader WHERE ID = ?", {header.GetID()}), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailAddress WHERE hdrID = ?", {header.GetID()}), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailAddressType WHERE hdrID = ?", {header.GetID()}), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailHeader"), 1);
}

TEST_P(HeaderTest, AddressesAreStoredWithTheirKindAndWalkedInOrder)
{
    CEMailHeader header(m_msgID, 0, 0);
    ASSERT_TRUE(header.DBCreate(&Conn()));
    const char* tos[] = {"one@example.org", "two|@example.org", "thr'ee@example.org"};
    for (const char* to : tos) {
        CharString address(to), name(std::string("Name of ").append(to).c_str());
        ASSERT_TRUE(header.DBCreateAddress(eAddrTo, &address, &name, &Conn()));
    }
    CharString cc("cc@example.org");
    ASSERT_TRUE(header.DBCreateAddress(eAddrCc, &cc, nullptr, &Conn()));
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailAddressType WHERE hdrID = ? AND type = 5", {header.GetID()}), 3);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailAddress WHERE hdrID = ? AND userID = 0", {header.GetID()}), 4);

    CEMailHeader printer(m_msgID, header.GetID(), 0);
    EXPECT_EQ(printer.DBGetAddress(eAddrTo, 0, &Conn()), nullptr); // no walk open
    std::vector<std::string> walked;
    for (CEMailAddress* a = printer.DBGetAddress(eAddrTo, 1, &Conn()); a;
         a = printer.DBGetAddress(eAddrTo, 0, &Conn())) {
        walked.emplace_back(a->GetAddressCStr());
        EXPECT_EQ(std::string(a->GetNameCStr()), std::string("Name of ") + a->GetAddressCStr());
        EXPECT_EQ(a->GetHdrID(), header.GetID());
    }
    EXPECT_EQ(walked, (std::vector<std::string>{tos[0], tos[1], tos[2]}));
    EXPECT_EQ(printer.DBGetAddress(eAddrTo, 0, &Conn()), nullptr); // the walk has closed
    EXPECT_EQ(printer.DBGetAddress(eAddrBcc, 1, &Conn()), nullptr);
    EXPECT_EQ(printer.DBGetAddress(eAddrCc, 1, nullptr), nullptr); // walks need a connection

    // Two headers walk at once without disturbing each other.
    CEMailHeader second(m_msgID, header.GetID(), 0);
    ASSERT_NE(printer.DBGetAddress(eAddrTo, 1, &Conn()), nullptr);
    ASSERT_NE(second.DBGetAddress(eAddrTo, 1, &Conn()), nullptr);
    EXPECT_STREQ(printer.DBGetAddress(eAddrTo, 0, &Conn())->GetAddressCStr(), tos[1]);
    EXPECT_STREQ(second.DBGetAddress(eAddrTo, 0, &Conn())->GetAddressCStr(), tos[1]);
}

TEST_P(HeaderTest, SlotsStoreNothingWithoutAnAddressOrAName)
{
    CEMailHeader header(m_msgID, 0, 0);
    ASSERT_TRUE(header.DBCreate(&Conn()));
    CharString address("a@example.org");
    header.SetAddress(eAddrFrom, &address, nullptr);
    header.SetAddress(eAddrFrom, nullptr, nullptr); // both null: the slot stays as it was
    ASSERT_NE(header.GetAddress(eAddrFrom), nullptr);
    EXPECT_STREQ(header.GetAddress(eAddrFrom)->GetAddressCStr(), "a@example.org");
    EXPECT_EQ(header.GetAddress(static_cast<EMailAddressType>(1)), nullptr);

    EXPECT_EQ(header.DBCreateAddress(eAddrSender, &Conn()), 0); // empty slot
    CharString empty("");
    EXPECT_EQ(header.DBCreateAddress(eAddrCc, &empty, &empty, &Conn()), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailAddress"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailAddressType"), 0);

    // A group's own row has its name and no address.
    CharString group("Friends");
    EXPECT_EQ(header.DBCreateAddress(eAddrTo, nullptr, &group, &Conn()), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailAddress WHERE address = '' AND name = 'Friends'"), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailAddressType WHERE type = 5"), 1);
}

TEST_P(HeaderTest, AnAddressIsNeverLeftWithoutItsLink)
{
    CEMailHeader header(m_msgID, 0, 0);
    ASSERT_TRUE(header.DBCreate(&Conn()));
    // Without its table the link insert fails.
    ASSERT_TRUE(Conn().DBExecute("ALTER TABLE EMailAddressType RENAME TO EMailAddressTypeGone"));
    CharString address("a@example.org"), name("A");
    EXPECT_EQ(header.DBCreateAddress(eAddrFrom, &address, &name, &Conn()), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailAddress"), 0);
    EXPECT_EQ(header.GetAddress(eAddrFrom)->GetID(), 0);
}

TEST_P(HeaderTest, AddressRecordsReadWriteAndDelete)
{
    CEMailHeader header(m_msgID, 0, 0);
    ASSERT_TRUE(header.DBCreate(&Conn()));
    CharString person("o'neil"), domain("example.org"), org("Acme | Co"), address("o'neil@example.org"),
        name(kAwkwardText.c_str());
    CEMailAddress created;
    ASSERT_TRUE(created.DBCreate(0, header.GetID(), &person, &domain, &org, &address, &name, &Conn()));
    EXPECT_EQ(created.DBCreate(&Conn()), 0); // has an ID now

    CEMailAddress read;
    ASSERT_TRUE(read.DBGet(created.GetID(), &Conn(), 99, 99));
    EXPECT_EQ(read.GetUserID(), 0);
    EXPECT_EQ(read.GetHdrID(), header.GetID());
    EXPECT_STREQ(read.GetPersonCStr(), "o'neil");
    EXPECT_STREQ(read.GetDomainCStr(), "example.org");
    EXPECT_STREQ(read.GetOrganizationCStr(), "Acme | Co");
    EXPECT_STREQ(read.GetAddressCStr(), "o'neil@example.org");
    EXPECT_EQ(read.GetNameCStr(), kAwkwardText);

    CharString newName("New Name");
    ASSERT_TRUE(read.DBUpdateName(&newName, &Conn()));
    EXPECT_STREQ(CEMailAddress(created.GetID(), 0, 0).DBGetNameCStr(&Conn()), "New Name");
    CharString moved("moved@example.org");
    ASSERT_TRUE(read.DBUpdate(&moved, nullptr, &Conn()));
    EXPECT_STREQ(CEMailAddress(created.GetID(), 0, 0).DBGetAddressCStr(&Conn()), "moved@example.org");

    CEMailAddressType link(eAddrReplyTo, header.GetID(), created.GetID());
    ASSERT_TRUE(link.DBCreate(&Conn()));
    CEMailAddressType byHeader(static_cast<EMailAddressType>(0), header.GetID(), 0);
    EXPECT_EQ(byHeader.DBGetType(&Conn()), eAddrReplyTo);
    EXPECT_EQ(byHeader.DBGetAddressID(&Conn()), created.GetID());
    ASSERT_TRUE(byHeader.DBUpdateType(eAddrCc, &Conn()));
    EXPECT_EQ(Number("SELECT type FROM EMailAddressType WHERE hdrID = ?", {header.GetID()}), eAddrCc);
    EXPECT_EQ(CEMailAddressType(eAddrTo, 0, created.GetID()).DBCreate(&Conn()), 0); // a zero key

    EXPECT_EQ(created.DBGetAddressCount(&Conn()), 1);
    ASSERT_TRUE(created.DBDelete(nullptr));
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailAddress"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailAddressType"), 0);
    EXPECT_EQ(CEMailAddress().DBDelete(&Conn()), 0);
}

TEST_P(HeaderTest, RuleviewGivesSenderAndSubjectOfEveryMessage)
{
    StoredMessage withFrom = StoreParsedMessage("/m/2", "Invoice 'May' | 2024");
    StoredMessage withoutFrom = StoreParsedMessage("/m/3", "no sender here", false);
    ASSERT_FALSE(HasFatalFailure());
    struct Row {
        long msgID;
        const char* address;
        const char* name;
        const char* subject;
    };
    const Row rows[] = {
        {withFrom.msgID, "ann@example.org", "Ann O'Hara", "Invoice 'May' | 2024"},
        {withoutFrom.msgID, "", "", "no sender here"},
        {m_msgID, "", "", ""}, // not parsed yet: no header at all
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.msgID);
        CDBStatement query(&Conn());
        ASSERT_TRUE(query.Execute("select sender_address,sender_name,subject from ruleview where message_id = ?",
                                  {row.msgID}));
        ASSERT_TRUE(query.Fetch());
        std::string address, name, subject;
        ASSERT_TRUE(query.GetText(1, &address) && query.GetText(2, &name) && query.GetText(3, &subject));
        EXPECT_EQ(address, row.address);
        EXPECT_EQ(name, row.name);
        EXPECT_EQ(subject, row.subject);
        EXPECT_EQ(query.Fetch(), 0); // one row per message
    }
}

QV_INSTANTIATE_STORE_TEST(HeaderTest);

} // namespace
} // namespace storetest
