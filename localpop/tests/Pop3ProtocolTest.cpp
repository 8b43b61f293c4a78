// The POP3 conversation of the local server as tables: each row a command line and the reply
// the client must get, run in order on one protocol object. Expected replies are the texts of
// the server's string table and RFC 1939's reply forms, written out here.

#include "localpop/Pop3Protocol.h"
#include "localpop/UniqueIdText.h"
#include "localpop/tests/LocalPopTestSupport.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using qv::popdepot::Pop3Protocol;

struct Step {
    std::string line;
    std::string reply;
};

const std::string kMessage1 = "From: a@example.com\r\nSubject: one\r\n\r\nLine 1\r\n..dot line\r\nLine 3\r\n.\r\n";
const std::string kMessage2 = "Subject: two\r\n\r\nbody\r\n.\r\n";
const std::string kMessage3 = "Subject: three\r\n\r\ncut sho"; // a file that lost its end
// RFC 1939's sizes: what RETR sends, without the stuffing and without the end line.
const std::string kS1 = "64";
const std::string kS2 = "22";
const std::string kS3 = "27"; // with the line end that RETR completes

const std::string kWrongBeforeUser = "-ERR Invalid command; valid commands: USER, QUIT.\r\n";
const std::string kWrongAfterUser = "-ERR Invalid command; valid commands: PASS, USER, QUIT.\r\n";
const std::string kWrongLoggedOn =
    "-ERR Invalid command; valid commands: DELE, LIST, NOOP, RETR, RSET, STAT, TOP, or QUIT.\r\n";
const std::string kBadLogon = "-ERR Invalid user ID or password, please try again.\r\n";

class Pop3ProtocolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::test::AddAccount("POP3", "mail.example.com", "alice", "secret word");
        qv::test::AddAccount("POP3", "mail.example.com", "bob", "Hunter2", false);
        qv::test::AddAccount("Kestrel", "www.example.com", "carol", "pw");
        m_paths.push_back(maildrop.Add(11, kMessage1));
        m_paths.push_back(maildrop.Add(12, kMessage2));
        m_paths.push_back(maildrop.Add(13, kMessage3));
    }

    // The reply with the message that follows it for RETR and TOP.
    static std::string Reply(Pop3Protocol& protocol, const std::string& line)
    {
        std::string reply = protocol.Handle(line);
        while (protocol.ReadBody(&reply)) {
        }
        return reply;
    }

    void Run(Pop3Protocol& protocol, const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.line);
            EXPECT_EQ(Reply(protocol, step.line), step.reply);
        }
    }

    void LogOn(Pop3Protocol& protocol)
    {
        Run(protocol, {{"USER alice", "+OK Please send PASS command.\r\n"}, {"PASS secret word", "+OK\r\n"}});
    }

    std::string Uid(std::size_t i) const
    {
        return qv::popdepot::MakeUniqueId(maildrop.entries[i].path, maildrop.entries[i].messageId);
    }

    qv::test::FileMaildrop maildrop;
    std::vector<std::string> m_paths;
};

TEST_F(Pop3ProtocolTest, LogsOnOnlyWithAnAccountsNameAndPassword)
{
    const std::vector<std::vector<Step>> conversations = {
        // A password with a blank: PASS takes the rest of the line.
        {{"USER alice", "+OK Please send PASS command.\r\n"}, {"PASS secret word", "+OK\r\n"}},
        {{"user alice", "+OK Please send PASS command.\r\n"}, {"pass secret word", "+OK\r\n"}},
        // Any account, enabled or not, of any service.
        {{"USER bob", "+OK Please send PASS command.\r\n"}, {"PASS Hunter2", "+OK\r\n"}},
        {{"USER carol", "+OK Please send PASS command.\r\n"}, {"PASS pw", "+OK\r\n"}},
        // Names and passwords compare byte for byte.
        {{"USER localhost", "+OK Please send PASS command.\r\n"}, {"PASS secret word", kBadLogon}},
        {{"USER Alice", "+OK Please send PASS command.\r\n"}, {"PASS secret word", kBadLogon}},
        {{"USER alice", "+OK Please send PASS command.\r\n"}, {"PASS secret", kBadLogon},
         {"PASS secret word ", kBadLogon}, {"PASS", kBadLogon}, {"STAT", kWrongAfterUser},
         {"PASS secret word", "+OK\r\n"}},
        // A new USER after a refused PASS.
        {{"USER bob", "+OK Please send PASS command.\r\n"}, {"PASS secret word", kBadLogon},
         {"USER alice", "+OK Please send PASS command.\r\n"}, {"PASS secret word", "+OK\r\n"}},
        {{"USER", "-ERR Unknown user.\r\n"}, {"USER a b", "-ERR Unknown user.\r\n"},
         {"PASS secret word", kWrongBeforeUser}},
        {{"APOP alice 0123456789", "-ERR Command APOP not supported.\r\n"},
         {"apop alice", "-ERR APOP requires a name and digest.\r\n"}},
    };
    for (std::size_t i = 0; i < conversations.size(); ++i) {
        SCOPED_TRACE("conversation " + std::to_string(i));
        Pop3Protocol protocol(maildrop);
        Run(protocol, conversations[i]);
    }
}

// Every command in a state that does not allow it.
TEST_F(Pop3ProtocolTest, WrongStateTable)
{
    const struct {
        int state;
        const char* line;
        std::string reply;
    } cases[] = {
        {0, "PASS secret word", kWrongBeforeUser}, {0, "STAT", kWrongBeforeUser},
        {0, "LIST", kWrongBeforeUser},             {0, "RETR 1", kWrongBeforeUser},
        {0, "DELE 1", kWrongBeforeUser},           {0, "NOOP", kWrongBeforeUser},
        {0, "RSET", kWrongBeforeUser},             {0, "TOP 1 1", kWrongBeforeUser},
        {0, "UIDL", kWrongBeforeUser},             {1, "STAT", kWrongAfterUser},
        {1, "LIST", kWrongAfterUser},              {1, "RETR 1", kWrongAfterUser},
        {1, "DELE 1", kWrongAfterUser},            {1, "NOOP", kWrongAfterUser},
        {1, "RSET", kWrongAfterUser},              {1, "TOP 1 1", kWrongAfterUser},
        {1, "UIDL", kWrongAfterUser},              {1, "APOP a b", kWrongAfterUser},
        {2, "USER alice", kWrongLoggedOn},         {2, "PASS secret word", kWrongLoggedOn},
        {2, "APOP a b", kWrongLoggedOn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Pop3Protocol protocol(maildrop);
        if (c.state >= 1)
            protocol.Handle("USER alice");
        if (c.state == 2)
            protocol.Handle("PASS secret word");
        ASSERT_EQ(protocol.GetState(), c.state);
        EXPECT_EQ(protocol.Handle(c.line), c.reply);
        EXPECT_EQ(protocol.GetState(), c.state);
    }
}

TEST_F(Pop3ProtocolTest, ReadsTheMailbox)
{
    Pop3Protocol protocol(maildrop);
    LogOn(protocol);
    const std::string sum = "113";
    const std::string header1 = "From: a@example.com\r\nSubject: one\r\n\r\n";
    Run(protocol, {
        {"STAT", "+OK 3 " + sum + "\r\n"},
        {"STAT x", "-ERR Too many arguments for STAT\r\n"},
        {"LIST", "+OK 3 messages.\r\n1 " + kS1 + "\r\n2 " + kS2 + "\r\n3 " + kS3 + "\r\n.\r\n"},
        {"LIST 2", "+OK 2 " + kS2 + "\r\n"},
        {"list 1x", "-ERR Invalid message ID. 1x is not a number.\r\n"},
        {"LIST 2 extra", "+OK 2 " + kS2 + "\r\n"},
        {"LIST x1", "-ERR Invalid message ID. x1 is not a number.\r\n"},
        {"LIST 4", "-ERR Invalid message ID. Number 4 out of range.\r\n"},
        {"LIST 0", "-ERR Invalid message ID. Number 0 out of range.\r\n"},
        {"LIST -1", "-ERR Invalid message ID. Number -1 out of range.\r\n"},
        {"LIST +", "-ERR Invalid message ID. + is not a number.\r\n"},
        {std::string("RETR 1\0", 8), "-ERR Invalid message ID. 1 is not a number.\r\n"},
        {"RETR 1", "+OK\r\n" + kMessage1},
        {"RETR 3", "+OK\r\n" + kMessage3 + "\r\n.\r\n"},
        {"RETR", "-ERR Message number required (e.g. RETR ).\r\n"},
        {"retr", "-ERR Message number required (e.g. retr ).\r\n"},
        {"TOP 1 0", "+OK\r\n" + header1 + ".\r\n"},
        {"TOP 1 2", "+OK\r\n" + header1 + "Line 1\r\n..dot line\r\n.\r\n"},
        {"TOP 1 99", "+OK\r\n" + kMessage1},
        {"TOP 3 9", "+OK\r\nSubject: three\r\n\r\ncut sho\r\n.\r\n"},
        {"TOP 1", "-ERR TOP requires a message ID and line count.\r\n"},
        {"TOP 1 2 3", "-ERR TOP requires a message ID and line count.\r\n"},
        {"TOP 1 x", "-ERR Invalid message ID. x is not a number.\r\n"},
        {"TOP 1 0x10", "-ERR Invalid message ID. 0x10 is not a number.\r\n"},
        {"TOP 1 -1", "-ERR Invalid message ID. Number -1 out of range.\r\n"},
        {"TOP 9 1", "-ERR Invalid message ID. Number 9 out of range.\r\n"},
        {"UIDL", "+OK UIDL command accepted.\r\n1 " + Uid(0) + "\r\n2 " + Uid(1) + "\r\n3 " + Uid(2) + "\r\n.\r\n"},
        {"UIDL 1", "+OK 1 " + Uid(0) + "\r\n"},
        {"NOOP", "+OK\r\n"},
        {"NOOP now", "-ERR Too many arguments for NOOP\r\n"},
        {"XTND XMIT", "-ERR Unknown command: \"XTND\".\r\n"},
    });
    EXPECT_EQ(maildrop.takes, 1);
}

TEST_F(Pop3ProtocolTest, BeforeTheLogOnAnUnknownCommandIsEchoedOnlyInPart)
{
    const std::string word(500, 'X');
    const std::string echoed = "-ERR Unknown command: \"" + std::string(Pop3Protocol::kMaxEchoBeforeLogon, 'X') + "\".\r\n";
    Pop3Protocol protocol(maildrop);
    Run(protocol, {
        {word, echoed},
        {word + " and more", echoed},
        {"USER alice", "+OK Please send PASS command.\r\n"},
        {word, echoed},
        {"PASS secret word", "+OK\r\n"},
        {word, "-ERR Unknown command: \"" + word + "\".\r\n"}, // the user's own mail program
    });

    // The echo is cut between UTF-8 characters: a character that does not fit whole is left out.
    const std::string x38(38, 'X');
    const struct {
        const char* label;
        std::string word;
        std::string echo;
    } cuts[] = {
        {"two-byte character across the cut", x38 + "A\xC3\xA9Z", x38 + "A"},
        {"two-byte character that ends at the cut", x38 + "\xC3\xA9Z", x38 + "\xC3\xA9"},
        {"three-byte character across the cut", x38 + "\xE2\x82\xAC", x38},
        {"four-byte character across the cut", x38 + "A\xF0\x9F\x93\xA7", x38 + "A"},
        {"a Latin-1 byte is one character", x38 + "A\xE9\xE9", x38 + "A\xE9"},
    };
    for (const auto& cut : cuts) {
        Pop3Protocol fresh(maildrop);
        EXPECT_EQ(Reply(fresh, cut.word), "-ERR Unknown command: \"" + cut.echo + "\".\r\n") << cut.label;
    }
}

TEST_F(Pop3ProtocolTest, DeleteMarksResetClearsQuitCommits)
{
    Pop3Protocol protocol(maildrop);
    LogOn(protocol);
    Run(protocol, {
        {"DELE", "-ERR Message number required (e.g. DELE ).\r\n"},
        {"DELE 2", "+OK Message 2 deleted.\r\n"},
        {"DELE 2", "-ERR Message 2 has been deleted.\r\n"},
        {"RETR 2", "-ERR Message 2 has been deleted.\r\n"},
        {"TOP 2 0", "-ERR Message 2 has been deleted.\r\n"},
        {"LIST 2", "-ERR Message 2 has been deleted.\r\n"},
        {"UIDL 2", "-ERR Message 2 has been deleted.\r\n"},
        {"LIST", "+OK 2 messages.\r\n1 " + kS1 + "\r\n3 " + kS3 + "\r\n.\r\n"},
        {"UIDL", "+OK UIDL command accepted.\r\n1 " + Uid(0) + "\r\n3 " + Uid(2) + "\r\n.\r\n"},
        {"RSET", "+OK 3 messages.\r\n"},
        {"RETR 2", "+OK\r\n" + kMessage2},
        {"DELE 1", "+OK Message 1 deleted.\r\n"},
        {"DELE 3", "+OK Message 3 deleted.\r\n"},
        {"STAT", "+OK 1 " + kS2 + "\r\n"},
        {"LIST", "+OK 1 message.\r\n2 " + kS2 + "\r\n.\r\n"},
        {"DELE 2", "+OK Message 2 deleted.\r\n"},
        {"LIST", "+OK No messages in mailbox.\r\n.\r\n"},
        {"QUIT now", "-ERR Too many arguments for QUIT\r\n"},
    });
    EXPECT_TRUE(maildrop.committed.empty());
    EXPECT_FALSE(protocol.IsOver());
    Run(protocol, {{"QUIT", "+OK POP3 server breaking connection.\r\n"}});
    EXPECT_TRUE(protocol.IsOver());
    EXPECT_EQ(maildrop.committed, (std::vector<long>{11, 12, 13}));
}

TEST_F(Pop3ProtocolTest, EndingWithoutQuitOrBeforeLogOnCommitsNothing)
{
    {
        Pop3Protocol protocol(maildrop);
        LogOn(protocol);
        Run(protocol, {{"DELE 1", "+OK Message 1 deleted.\r\n"}});
    }
    {
        Pop3Protocol protocol(maildrop);
        Run(protocol, {{"USER alice", "+OK Please send PASS command.\r\n"},
                       {"QUIT", "+OK POP3 server breaking connection.\r\n"}});
        EXPECT_TRUE(protocol.IsOver());
    }
    EXPECT_TRUE(maildrop.committed.empty());
}

TEST_F(Pop3ProtocolTest, AMessageThatCannotBeReadIsRefused)
{
    Pop3Protocol protocol(maildrop);
    LogOn(protocol);
    std::remove(m_paths[0].c_str());
    qv::test::WriteFile(m_paths[1], ""); // emptied after the log-on
    Run(protocol, {
        {"RETR 1", "-ERR Message 1 cannot be read now.\r\n"},
        {"TOP 1 0", "-ERR Message 1 cannot be read now.\r\n"},
        {"RETR 2", "-ERR Message 2 cannot be read now.\r\n"},
        {"LIST 1", "+OK 1 " + kS1 + "\r\n"},
        {"DELE 1", "+OK Message 1 deleted.\r\n"},
    });
}

} // namespace
