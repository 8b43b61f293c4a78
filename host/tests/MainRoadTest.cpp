// The main road of a message with the real relay, on SQLite and on PostgreSQL: from the mail
// server (Dovecot) through the installed Quorvex to paper (CUPS) and to the user's mail program
// (poplib and curl on the local POP3 server), and then out of the store once delivered.

#include "HostTestSupport.h"
#include "PrintedJobs.h"
#include "RelayFixture.h"
#include "StoreRows.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace mainroad {
namespace {

using namespace std::chrono_literals;
using qv::test::Backend;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class MainRoadTest : public RelayFixture, public testing::WithParamInterface<Backend> {
protected:
    void SetUp() override { Prepare(GetParam(), qv::test::DovecotPeer::kAddress, true); }

    // The jobs printed for this run's mail (those that show the run's tag): exactly one for each
    // expected job of a printed message, showing all of its texts, and none that shows the
    // marker of a message that is not to be printed.
    void ExpectPrinted(const std::vector<TestMail>& mail, const std::vector<PrintedJob>& jobs)
    {
        std::vector<const PrintedJob*> ours;
        for (const PrintedJob& job : jobs) {
            EXPECT_TRUE(job.finished) << "job " << job.id << " " << job.title;
            if (Contains(job.text, m_tag))
                ours.push_back(&job);
        }
        std::size_t expected = 0;
        for (const TestMail& message : mail) {
            for (const std::vector<std::string>& texts : message.printedJobs) {
                ++expected;
                int found = 0;
                for (const PrintedJob* job : ours) {
                    bool all = job->completed;
                    for (const std::string& text : texts)
                        all = all && Contains(job->text, text);
                    found += all ? 1 : 0;
                }
                EXPECT_EQ(found, 1) << message.label << ": a job showing " << testing::PrintToString(texts);
            }
            if (!message.Printed()) {
                for (const PrintedJob* job : ours)
                    EXPECT_FALSE(Contains(job->text, message.marker)) << message.label << " was printed";
            }
        }
        EXPECT_EQ(ours.size(), expected);
    }

    // Waits until the Message rows are all gone; *sawRetired tells whether, on the way, every
    // row of a fetched message was seen in state 5 (none before minDelay after the start of the
    // wait).
    bool WaitForRemoval(std::size_t fetched, std::chrono::seconds minDelay, bool* sawRetired)
    {
        const auto start = std::chrono::steady_clock::now();
        *sawRetired = false;
        for (auto end = start + 150s; std::chrono::steady_clock::now() < end;) {
            const std::vector<MessageRow> rows = MessageRows();
            if (rows.empty())
                return true;
            std::size_t retired = 0;
            for (const MessageRow& row : rows)
                retired += row.type == 1 && row.state == 5 ? 1 : 0;
            if (retired == fetched && !*sawRetired) {
                *sawRetired = true;
                EXPECT_GE(std::chrono::steady_clock::now() - start, minDelay) << "retired before the idle delay";
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
};

TEST_P(MainRoadTest, MailGoesFromTheServerToPaperAndToTheMailProgram)
{
    std::string why;
    const std::vector<TestMail> mail = MainRoadMail(m_tag, &why);
    ASSERT_FALSE(mail.empty()) << why;
    ASSERT_TRUE(m_install.Import(NonAsciiInstruction(), &why)) << why;
    Deliver(mail);
    const int lastJob = LastJobId();
    StartRelay();
    ASSERT_FALSE(HasFatalFailure());

    // "Check mail now" from another process; one transaction fetches, parses, prints, and
    // makes the mail ready for the mail program.
    CheckMailNow(1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_install.LogLinesWith("Finished processing messages").size(), 1u) << m_install.LogText();
    EXPECT_EQ(m_dovecot.CountMessages(kUser), 0) << "the relay took the mail off the server";
    EXPECT_TRUE(Contains(m_dovecot.LogText(), ", TLS, ")) << "the relay logged on over STLS: " << m_dovecot.LogText();
    std::size_t fetched = 0;
    std::string seen;
    for (const MessageRow& row : MessageRows()) {
        seen += std::to_string(row.id) + ":" + std::to_string(row.type) + "/" + std::to_string(row.state) + " ";
        if (row.type == 1) {
            ++fetched;
            EXPECT_EQ(row.state, 4) << row.path;
        } else {
            EXPECT_EQ(row.state, 5) << "the joined message/partial set is not offered: " << row.path;
        }
    }
    EXPECT_EQ(fetched, mail.size()) << "rows (ID:type/state): " << seen;

    // Paper: the messages the printing instructions chose, header block and text readable.
    ExpectPrinted(mail, JobsAfter(lastJob, 60s));

    // The mail program: every message as it was sent, the printed ones marked "PRN: ", the
    // fragments as they came. curl and poplib log on with the account's name and password.
    ASSERT_TRUE(WaitForCount(m_local, static_cast<int>(mail.size()), 30));
    EXPECT_EQ(CurlListStatus({m_local.port, kUser, "not the password"}), 67) << "a wrong password is refused";
    EXPECT_EQ(Sorted(CurlRetrieveAll(m_local, &why)), DeliveredTexts(mail, true)) << why;
    const std::vector<std::string> received = PoplibRetrieveAll(m_local, true, &why);
    EXPECT_EQ(Sorted(received), DeliveredTexts(mail, false)) << why;

    // Deleted by the mail program: retired after the idle delay, then removed by the DeleteEmail
    // schedule with their rows and files.
    bool sawRetired = false;
    EXPECT_TRUE(WaitForRemoval(fetched, 29s, &sawRetired)) << testing::PrintToString(MessageRows().size());
    EXPECT_TRUE(sawRetired) << "every delivered message went to state 5";
    EXPECT_TRUE(qv::test::FilesIn(m_install.Path("Messages/Incoming")).empty());
    EXPECT_TRUE(qv::test::FilesIn(m_install.Path("Messages/Body")).empty());
    for (const char* table : {"EMailHeader", "EMailAddress", "EMailContent", "EMailContentParameter"})
        EXPECT_EQ(RowCount(table), 0) << table;

    EXPECT_EQ(CloseRelay(), 0);
    const std::string log = m_install.LogText();
    EXPECT_FALSE(Contains(log, kPassword)) << "the account's password is in the log";
    EXPECT_FALSE(Contains(log, "Brevicolum")) << "the database password is in the log";
    // The wrong password above: a refused log-on is a Warning that names the user.
    const std::string refused = std::string("Warning    Pop Proxy\tLog-on refused for the user \"") + kUser + "\"";
    EXPECT_TRUE(Contains(log, refused)) << log;
    ExpectNoErrorLogged({refused});
}

TEST_P(MainRoadTest, IrregularMailKeepsWhatItHolds)
{
    const std::vector<TestMail> mail = IrregularMail(m_tag);
    Deliver(mail);
    StartRelay();
    ASSERT_FALSE(HasFatalFailure());
    CheckMailNow(1);
    ASSERT_FALSE(HasFatalFailure());

    // Each message parsed, with what its header and its parts hold.
    const std::vector<MessageRow> rows = MessageRows();
    ASSERT_EQ(rows.size(), mail.size());
    for (const TestMail& message : mail) {
        const MessageRow* stored = nullptr;
        for (const MessageRow& row : rows) {
            if (Contains(qv::test::ReadFile(row.path), message.marker))
                stored = &row;
        }
        ASSERT_NE(stored, nullptr) << message.label;
        EXPECT_EQ(stored->state, 4) << message.label;
        EXPECT_EQ(StoredSummary(stored->id), message.stored) << message.label;
    }

    // The mail program gets every message as it was sent, byte for byte.
    std::string why;
    ASSERT_TRUE(WaitForCount(m_local, static_cast<int>(mail.size()), 30));
    EXPECT_EQ(Sorted(CurlRetrieveAll(m_local, &why)), DeliveredTexts(mail, true)) << why;
    EXPECT_EQ(CloseRelay(), 0);
    // The uuencoded lines of only their count are the one irregularity of the decodings.
    const std::string corrupted = "Warning    Msg Parse\tpossibly corrupted data";
    EXPECT_EQ(m_install.LogLinesWith(corrupted).size(), 1u) << m_install.LogText();
    ExpectNoErrorLogged({corrupted});
}

INSTANTIATE_TEST_SUITE_P(Stores, MainRoadTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const testing::TestParamInfo<Backend>& info) { return qv::test::BackendName(info.param); });

} // namespace
} // namespace mainroad
