// The Rule Engine's run against a real mail store whose messages the MIME parser stored: the
// print choice times the printing instructions, the log and status lines, and the messages
// whose examination fails or whose part files are gone.

#include "printing/ruleengine/tests/RuleEngineTestSupport.h"

#include "mailstore/CMsg.h"
#include "mailstore/LogText.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

namespace {

using namespace re_test;

// Three senders: a display name with a surname, a second one, and an address without a name.
const std::string kAnnMail = "From: Ann Example <ann@corp.test>\n"
                             "To: team@corp.test\n"
                             "Subject: Quarterly Report\n"
                             "Message-ID: <ann@corp.test>\n"
                             "MIME-Version: 1.0\n"
                             "Content-Type: text/plain; charset=us-ascii\n\n"
                             "The budget   figures\nare attached.\n";
// An HTML-only body with a stray ">" before its last paragraph and a character reference.
const std::string kBobMail = "From: Bob Builder <bob@build.test>\n"
                             "To: team@corp.test\n"
                             "Subject: Weekly news\n"
                             "Message-ID: <bob@build.test>\n"
                             "MIME-Version: 1.0\n"
                             "Content-Type: text/html; charset=us-ascii\n\n"
                             "<html><body><p>Caf&eacute; <b>special</b> offer</p>\n"
                             "<p>3 > 2</p><p>Lunch is served</p></body></html>\n";
const std::string kCarolMail = "From: carol@home.test\n"
                               "To: team@corp.test\n"
                               "Subject: Hello\n"
                               "Message-ID: <carol@home.test>\n"
                               "MIME-Version: 1.0\n"
                               "Content-Type: text/plain; charset=us-ascii\n\n"
                               "Just saying hello.\n";

using Names = std::set<std::string>;

struct TableRow {
    const char* label;
    std::vector<Instruction> instructions;
    Names matched; // the messages chosen under print choice 2 (and with no choice stored)
};

// Instruction{sender, subjectKeyword, subjectLogic, bodyKeyword, bodyLogic, active}
const TableRow kTable[] = {
    {"no instructions", {}, {}},
    {"sender: the surname in lower case is in the display name", {{"example"}}, {"ann"}},
    {"sender: the instruction's text holds the display name", {{"Ann  Example of Accounting"}}, {"ann"}},
    {"sender: the address holds the text", {{"CAROL@home"}}, {"carol"}},
    {"sender: an empty display name is never found", {{"Accounting dept"}}, {}},
    {"subject: squeezed blanks, case ignored (3)", {{"", "quarterly  report", 3}}, {"ann"}},
    {"subject: case counts (2)", {{"", "quarterly  report", 2}}, {}},
    {"subject: does not contain (4)", {{"", "report", 4}}, {"bob", "carol"}},
    {"subject: a trailing blank needs white space", {{"", "report ", 3}}, {}},
    {"subject: an empty keyword skips an invalid logic", {{"bob", "", 0}}, {"bob"}},
    {"subject: an invalid logic never matches", {{"", "Hello", 9}}, {}},
    {"body: a text part, blanks squeezed (3)", {{"", "", 3, "BUDGET figures are", 3}}, {"ann"}},
    {"body: case counts (2)", {{"", "", 3, "budget figures", 2}}, {"ann"}},
    {"body: wrong case (2)", {{"", "", 3, "Budget figures", 2}}, {}},
    {"body: HTML without tags, references as written", {{"", "", 3, "caf&eacute; special offer", 3}}, {"bob"}},
    {"body: no tags in the compared text", {{"", "", 3, "<b>special", 3}}, {}},
    {"body: the text after a stray '>'", {{"", "", 3, "lunch is served", 3}}, {"bob"}},
    {"body: an empty keyword under 3", {{"", "", 3, "", 3}}, {}},
    {"body: an empty keyword under 4 takes the first readable part", {{"", "", 3, "", 4}}, {"ann", "bob", "carol"}},
    {"body: does not contain (4)", {{"", "", 3, "hello", 4}}, {"ann", "bob"}},
    {"all three tests", {{"builder", "news", 3, "special", 3}}, {"bob"}},
    {"one failing test ends the instruction", {{"builder", "report", 3, "special", 3}}, {}},
    {"an inactive instruction", {{"example", "", 3, "", 1, false}}, {}},
    {"the first matching of several", {{"nobody"}, {"", "hello", 3}, {"example"}}, {"ann", "carol"}},
};

class RuleRunTest : public StoredMailTest {
protected:
    void SetUp() override
    {
        StoredMailTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_ids["ann"] = StoreMail(kAnnMail);
        m_ids["bob"] = StoreMail(kBobMail);
        m_ids["carol"] = StoreMail(kCarolMail);
    }

    Names Chosen()
    {
        Names chosen;
        for (const auto& [name, id] : m_ids) {
            const long state = State(id);
            EXPECT_TRUE(state == eStateParsed || state == eStateToPrint) << name << " " << state;
            if (state == eStateToPrint)
                chosen.insert(name);
        }
        return chosen;
    }

    std::map<std::string, long> m_ids;
};

std::string Describe(const Names& names)
{
    std::string text = "{";
    for (const std::string& name : names)
        text += " " + name;
    return text + " }";
}

TEST_F(RuleRunTest, PrintChoiceTimesInstructions)
{
    const Names everybody{"ann", "bob", "carol"};
    const std::pair<std::optional<unsigned char>, const char*> choices[] = {
        {1, "1 (all)"}, {2, "2 (by the instructions)"}, {3, "3 (none)"}, {std::nullopt, "missing"}};
    for (const TableRow& row : kTable) {
        for (const auto& [choice, choiceName] : choices) {
            ResetStates();
            m_host.Clear();
            ASSERT_NO_FATAL_FAILURE(Configure(choice, row.instructions));
            ASSERT_EQ(RunRules(), S_OK);
            const Names expected = choice == 1 ? everybody : choice == 3 ? Names{} : row.matched;
            EXPECT_EQ(Describe(Chosen()), Describe(expected)) << row.label << ", print choice " << choiceName;
            if (choice == 1 || choice == 3) {
                EXPECT_EQ(m_host.CountLogged(1, "Processing rule"), 0) << row.label << ", " << choiceName;
            }
        }
    }
}

TEST_F(RuleRunTest, PrintAllMarksEveryMessageWithoutReadingInstructions)
{
    ASSERT_NO_FATAL_FAILURE(Configure(1, {{"nobody at all"}}));
    ASSERT_EQ(RunRules(), S_OK);
    EXPECT_EQ(Describe(Chosen()), Describe({"ann", "bob", "carol"}));
    EXPECT_EQ(m_host.CountLogged(2, "CUserChoices::GetPrintAllMessages returns TRUE - all messages will print\n"), 1);
    EXPECT_EQ(m_host.CountLogged(1, "Message will be printed\n"), 3);
    EXPECT_EQ(m_host.CountLogged(1, "Processing rule"), 0);
    for (const auto& [name, id] : m_ids)
        EXPECT_NE(FileText(id).find("\r\nSubject: PRN: "), std::string::npos) << name;
}

TEST_F(RuleRunTest, PrintNoneAndNoMessagesEndTheRunAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(Configure(3, {{"example"}}));
    ASSERT_EQ(RunRules(), S_OK);
    EXPECT_EQ(m_host.Logged(2), (std::vector<std::string>{
                                    "beginning message processing",
                                    "CUserChoices::GetPrintNone returns TRUE - rule processing cancelled\n"}));
    EXPECT_TRUE(m_host.Statuses().empty());

    ASSERT_EQ(m_connection->DBExecute("UPDATE Message SET state = ?", {static_cast<long>(eStateProcessed)}), 1);
    m_host.Clear();
    ASSERT_NO_FATAL_FAILURE(Configure(1, {}));
    ASSERT_EQ(RunRules(), S_OK);
    EXPECT_EQ(m_host.Logged(), (std::vector<std::string>{"beginning message processing", "No messages to print"}));
}

TEST_F(RuleRunTest, LogsEachMessageRuleAndTestAndShowsProgress)
{
    ASSERT_NO_FATAL_FAILURE(Configure(2, {{"nobody"}, {"builder", "news", 3, "special", 3}}));
    ASSERT_EQ(RunRules(), S_OK);
    EXPECT_EQ(m_host.Statuses(), (std::vector<std::string>{"Processing message 1 of 3.", "Processing message 2 of 3.",
                                                         "Processing message 3 of 3."}));
    const std::vector<std::string> expected = {
        "Processing message 2 (ID: " + std::to_string(m_ids["bob"]) + ")\n",
        "Processing rule 1 (ID: 0)\n",
        "Sender does not match\n",
        "Processing rule 2 (ID: 0)\n",
        "Sender matches\n",
        "Subject matches\n",
        "Body matches\n",
        "SetPrintFlag return 1\n",
        "Processing message 3 (ID: " + std::to_string(m_ids["carol"]) + ")\n",
    };
    const std::vector<std::string> logged = m_host.Logged(1);
    const auto start = std::find(logged.begin(), logged.end(), expected.front());
    ASSERT_NE(start, logged.end());
    EXPECT_EQ(std::vector<std::string>(start, start + std::min<std::ptrdiff_t>(logged.end() - start, expected.size())),
              expected);
    for (const auto& line : m_host.Lines())
        EXPECT_EQ(line.source, "Rule Engine");
}

// Each message chosen for printing is named in one Event line: its sender and subject, and the
// instruction that matched; texts from mail are cut so that the line keeps to the log's 170
// bytes with the reason whole.
TEST_F(RuleRunTest, EachChosenMessageIsNamedInAnEventLine)
{
    ASSERT_NO_FATAL_FAILURE(Configure(2, {{"nobody"}, {"builder", "news", 3, "special", 3}}));
    ASSERT_EQ(RunRules(), S_OK);
    EXPECT_EQ(m_host.CountLogged(2, "is printed"), 1);
    EXPECT_TRUE(m_host.LoggedLine("2 Rule Engine: Message " + std::to_string(m_ids["bob"]) +
                                  " from Bob Builder <bob@build.test>, \"Weekly news\", is printed: the instruction "
                                  "\"Rule0001\" matches."))
        << testing::PrintToString(m_host.Logged(2));

    ResetStates();
    m_host.Clear();
    const long longOne = StoreMail("From: " + std::string(120, 'N') + " <" + std::string(90, 'a') +
                                   "@example.com>\nSubject: " + std::string(200, 'S') +
                                   "\nMIME-Version: 1.0\nContent-Type: text/plain\n\nText.\n");
    ASSERT_NO_FATAL_FAILURE(Configure(1, {}));
    ASSERT_EQ(RunRules(), S_OK);
    EXPECT_EQ(m_host.CountLogged(2, "is printed: all messages are printed."), 4);
    EXPECT_TRUE(m_host.LoggedLine("2 Rule Engine: Message " + std::to_string(m_ids["carol"]) +
                                  " from carol@home.test, \"Hello\", is printed: all messages are printed."));
    const std::string head = "Message " + std::to_string(longOne) + " from NNN";
    for (const std::string& line : m_host.Logged(2)) {
        if (!line.starts_with(head))
            continue;
        EXPECT_EQ(line.size(), qv::logtext::kLineTextBytes) << line;
        EXPECT_TRUE(line.ends_with("...\", is printed: all messages are printed.")) << line;
        EXPECT_NE(line.find("N..., \"SSS"), std::string::npos) << line;
    }
    EXPECT_EQ(m_host.CountLogged(2, head), 1);
}

TEST_F(RuleRunTest, ASenderOnlyInstructionNeedsNoReadablePart)
{
    for (const std::string& path : PartFiles(m_ids["ann"]))
        ASSERT_TRUE(std::filesystem::remove(path)) << path;
    // With body logic 4 a readable part is needed, and there is none.
    ASSERT_NO_FATAL_FAILURE(Configure(2, {{"example", "", 3, "", 4}}));
    ASSERT_EQ(RunRules(), S_OK);
    EXPECT_EQ(Describe(Chosen()), Describe({}));
    EXPECT_EQ(m_host.CountLogged(4, "Unable to open message body file"), 1);

    ASSERT_NO_FATAL_FAILURE(Configure(2, {{"example", "", 3, "", 1}}));
    ASSERT_EQ(RunRules(), S_OK);
    EXPECT_EQ(Describe(Chosen()), Describe({"ann"}));
}

TEST_F(RuleRunTest, AMessageThatFailsWhileExaminedStaysUnprinted)
{
    m_host.onStatus = [](const std::string& status) {
        if (status == "Processing message 2 of 3.")
            throw std::runtime_error("the host failed");
    };
    ASSERT_NO_FATAL_FAILURE(Configure(1, {}));
    ASSERT_EQ(RunRules(), S_OK);
    EXPECT_EQ(State(m_ids["ann"]), eStateToPrint);
    EXPECT_EQ(State(m_ids["bob"]), eStateParsed) << "not retired: it reaches the mail program unprinted";
    EXPECT_EQ(State(m_ids["carol"]), eStateToPrint);
    EXPECT_EQ(m_host.CountLogged(4, "Message ID " + std::to_string(m_ids["bob"]) + " could not be examined"), 1);
    EXPECT_EQ(m_host.CountLogged(4, "the host failed"), 1);
    EXPECT_EQ(FileText(m_ids["bob"]).find("PRN: "), std::string::npos);
}

TEST_F(RuleRunTest, TheInstructionsAreReadAgainForEveryMessage)
{
    ASSERT_NO_FATAL_FAILURE(Configure(2, {{"example"}}));
    // While message 1 is examined, the instructions change to one that takes carol.
    m_host.onStatus = [](const std::string& status) {
        if (status == "Processing message 2 of 3.")
            Configure(2, {{"carol"}});
    };
    ASSERT_EQ(RunRules(), S_OK);
    EXPECT_EQ(Describe(Chosen()), Describe({"ann", "carol"}));
}

TEST_F(RuleRunTest, AMessageWithoutSubjectHeaderIsChosenAndItsFileKept)
{
    const long id = StoreMail("From: Dora <dora@corp.test>\nTo: team@corp.test\nMIME-Version: 1.0\n"
                              "Content-Type: text/plain\n\nSubject: this line is body text\n");
    const std::string before = FileText(id);
    ASSERT_NO_FATAL_FAILURE(Configure(2, {{"dora", "", 3, "this line", 3}}));
    ASSERT_EQ(RunRules(), S_OK);
    EXPECT_EQ(State(id), eStateToPrint);
    EXPECT_EQ(FileText(id), before);
}

TEST_F(RuleRunTest, NonAsciiKeywordsMatchStoredSubjectsIgnoringCase)
{
    // The keywords as the console and .reg files write them (UTF-8); the subjects in UTF-8 and
    // in Latin-1 encoded words, stored as UTF-8.
    m_ids["koeln"] = StoreMail("From: Ute <ute@example.de>\nSubject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_K=C3=96LN?=\n\nHallo\n");
    m_ids["reunion"] = StoreMail("From: Luc <luc@example.fr>\nSubject: =?ISO-8859-1?Q?R=E9union_lundi?=\n\nBonjour\n");
    const TableRow rows[] = {
        {"UTF-8 subject, keyword of another case", {{"", "köln", 3}}, {"koeln"}},
        {"case counts (2)", {{"", "köln", 2}}, {}},
        {"Latin-1 subject", {{"", "réunion", 3}}, {"reunion"}},
        {"ß is not ss", {{"", "grüsse", 3}}, {}},
    };
    for (const TableRow& row : rows) {
        ResetStates();
        ASSERT_NO_FATAL_FAILURE(Configure(2, row.instructions));
        ASSERT_EQ(RunRules(), S_OK);
        EXPECT_EQ(Describe(Chosen()), Describe(row.matched)) << row.label;
    }
}

std::string MultipartMail(const std::string& from, const std::string& parts)
{
    return "From: " + from + "\nTo: team@corp.test\nSubject: Minutes\nMIME-Version: 1.0\n"
           "Content-Type: multipart/mixed; boundary=\"b1\"\n\n" + parts + "--b1--\n";
}

std::string TextPart(const std::string& headers, const std::string& body)
{
    return "--b1\n" + headers + "\n\n" + body + "\n";
}

TEST_F(RuleRunTest, DoesNotContainHoldsOnlyWhenNoReadablePartHasTheKeyword)
{
    const std::string says = "Please DO NOT PRINT this.";
    const std::string notes = "Content-Type: text/plain\nContent-Disposition: attachment; filename=\"notes.txt\"";
    m_ids["alone"] = StoreMail("From: Dan <dan@corp.test>\nSubject: Minutes\n\n" + says + "\n");
    m_ids["body says"] = StoreMail(MultipartMail("Dan <dan@corp.test>", TextPart("Content-Type: text/plain", says) +
                                                                           TextPart(notes, "Room 4, at ten.")));
    m_ids["notes say"] = StoreMail(MultipartMail("Dan <dan@corp.test>", TextPart("Content-Type: text/plain", "Hi") +
                                                                           TextPart(notes, says)));
    m_ids["html says"] = StoreMail(MultipartMail(
        "Dan <dan@corp.test>", TextPart("Content-Type: text/plain", "Hi") +
                                   TextPart("Content-Type: text/html", "<p>do <b>not</b> print</p>")));
    m_ids["neither"] = StoreMail(MultipartMail("Dan <dan@corp.test>", TextPart("Content-Type: text/plain", "Hi") +
                                                                         TextPart(notes, "Room 4, at ten.")));
    const TableRow rows[] = {
        {"does not contain (4)", {{"dan", "", 3, "do not print", 4}}, {"neither"}},
        {"contains (3): any part", {{"dan", "", 3, "do not print", 3}}, {"alone", "body says", "notes say", "html says"}},
        {"an empty keyword under 4: a readable part", {{"dan", "", 3, "", 4}},
         {"alone", "body says", "notes say", "html says", "neither"}},
    };
    for (const TableRow& row : rows) {
        ResetStates();
        ASSERT_NO_FATAL_FAILURE(Configure(2, row.instructions));
        ASSERT_EQ(RunRules(), S_OK);
        EXPECT_EQ(Describe(Chosen()), Describe(row.matched)) << row.label;
    }

    // Parts that cannot be read are passed over; with none left, "does not contain" fails.
    const std::vector<std::string> parts = PartFiles(m_ids["notes say"]);
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_TRUE(std::filesystem::remove(parts[1]));
    ResetStates();
    ASSERT_NO_FATAL_FAILURE(Configure(2, {{"dan", "", 3, "do not print", 4}}));
    ASSERT_EQ(RunRules(), S_OK);
    EXPECT_EQ(Describe(Chosen()), Describe({"neither", "notes say"}));
    ASSERT_TRUE(std::filesystem::remove(parts[0]));
    ResetStates();
    ASSERT_EQ(RunRules(), S_OK);
    EXPECT_EQ(Describe(Chosen()), Describe({"neither"}));
}

TEST_F(RuleRunTest, BodyKeywordsMatchPartsInTheirOwnCharset)
{
    const auto mail = [](const std::string& type, const std::string& encoding, const std::string& body) {
        return "From: Ute <ute@example.de>\nSubject: Reise\nMIME-Version: 1.0\nContent-Type: " + type +
               "\nContent-Transfer-Encoding: " + encoding + "\n\n" + body + "\n";
    };
    m_ids["latin1"] = StoreMail(mail("text/plain; charset=iso-8859-1", "8bit", "Gr\xFC\xDF" "e aus K\xD6LN"));
    m_ids["quoted"] = StoreMail(mail("text/plain; charset=ISO-8859-1", "quoted-printable", "Treffen in K=F6ln"));
    m_ids["html"] = StoreMail(mail("text/html; charset=iso-8859-1", "8bit", "<p>Dom zu <b>K\xF6ln</b></p>"));
    m_ids["utf8"] = StoreMail(mail("text/plain; charset=utf-8", "8bit", "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\x96LN"));
    m_ids["base64"] = StoreMail(mail("text/plain; charset=iso-8859-15", "base64", "S/ZsbiBrb3N0ZXQgpA=="));
    m_ids["unknown"] = StoreMail(mail("text/plain; charset=x-unknown", "8bit", "K\xF6ln budget"));
    const TableRow rows[] = {
        {"contains, ignoring case (3)", {{"ute", "", 3, "köln", 3}}, {"latin1", "quoted", "html", "utf8", "base64"}},
        {"case counts (2)", {{"ute", "", 3, "KÖLN", 2}}, {"latin1", "utf8"}},
        {"does not contain (4)", {{"ute", "", 3, "köln", 4}}, {"unknown"}},
        {"a character of ISO-8859-15", {{"ute", "", 3, "kostet €", 3}}, {"base64"}},
        {"an unknown charset: its ASCII text", {{"ute", "", 3, "budget", 3}}, {"unknown"}},
    };
    for (const TableRow& row : rows) {
        ResetStates();
        ASSERT_NO_FATAL_FAILURE(Configure(2, row.instructions));
        ASSERT_EQ(RunRules(), S_OK);
        EXPECT_EQ(Describe(Chosen()), Describe(row.matched)) << row.label;
    }
}

TEST_F(RuleRunTest, AFragmentOfAnIncompletePartialSetIsNeverMarked)
{
    // Fragment 2 of 2, whose first fragment never came: it stays parsed and goes on as it is.
    const long fragment = StoreMail("From: Ann Example <ann@corp.test>\nSubject: Quarterly Report (part 2)\n"
                                    "MIME-Version: 1.0\nContent-Type: message/partial; id=\"set@corp.test\"; "
                                    "number=2; total=2\n\nthe second half\n");
    const std::string before = FileText(fragment);
    for (const std::optional<unsigned char> choice : {std::optional<unsigned char>(1), std::optional<unsigned char>(2)}) {
        ResetStates();
        ASSERT_NO_FATAL_FAILURE(Configure(choice, {{"example"}}));
        ASSERT_EQ(RunRules(), S_OK);
        EXPECT_EQ(State(fragment), eStateParsed);
        EXPECT_EQ(FileText(fragment), before) << "no PRN: in front of its subject";
        EXPECT_EQ(State(m_ids["ann"]), eStateToPrint);
    }
}

} // namespace
