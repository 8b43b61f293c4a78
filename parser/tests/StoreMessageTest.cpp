// Storing parsed messages: the rows and body files that the driver's step leaves in a real
// mail store (SQLite through ODBC), and where each message goes.

#include "parser/ParsedBatch.h"
#include "parser/tests/DriverTestSupport.h"

#include "mailstore/CEMailMessage.h"
#include "parser/ParseLoop.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>

namespace driver_test {
namespace {

using StoreMessage = DriverTest;

const char* const kGif = "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";
const char* const kPng = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

bool IsInFolder(const std::string& path, const std::string& folder)
{
    return std::filesystem::path(path).parent_path() == std::filesystem::path(folder);
}

TEST_F(StoreMessage, PlainTextMessageGivesItsRowsAndTxtFile)
{
    long id = AddMessage("From: John Smith <john@example.com>\n"
                         "To: Alice <alice@example.org>, bob@example.net\n"
                         "Subject: Hello\n"
                         "Date: Tue, 1 Jul 2003 10:52:37 +0200\n"
                         "MIME-Version: 1.0\n"
                         "Content-Type: text/plain; charset=us-ascii\n"
                         "\n"
                         "Hello Alice,\n"
                         ".a line with a dot\n");
    RunDriver();

    EXPECT_EQ(State(id), eStateParsed);
    std::vector<long> headers = HeaderIDs(id);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(Rows("SELECT subject, headerDateTime, subtype, partialnumber FROM EMailHeader WHERE ID = ?", {headers[0]}),
              (std::vector<Row>{{"Hello", "1057049557", "", "0"}}));
    EXPECT_EQ(Addresses(headers[0]), (std::vector<Row>{{"2", "john@example.com", "John Smith"},
                                                       {"5", "alice@example.org", "Alice"},
                                                       {"5", "bob@example.net", ""}}));

    std::vector<Row> parts = Parts(headers[0]);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(Row(parts[0].begin(), parts[0].end() - 1), (Row{"text", "plain", "Sevenbit", "", "", ""}));
    const std::string path = parts[0][6];
    EXPECT_TRUE(IsInFolder(path, BodyFolder())) << path;
    EXPECT_TRUE(std::filesystem::path(path).filename().string().starts_with("~DB")) << path;
    EXPECT_EQ(std::filesystem::path(path).extension(), ".txt");
    EXPECT_EQ(qv::test::ReadFile(path), "Hello Alice,\r\n.a line with a dot\r\n");
    EXPECT_EQ(Rows("SELECT p.parameterType, p.attributeType, p.data FROM EMailContentParameter p "
                   "JOIN EMailContent c ON c.ID = p.contentID WHERE c.hdrID = ?",
                   {headers[0]}),
              (std::vector<Row>{{"0", "16", "us-ascii"}}));
}

TEST_F(StoreMessage, RelatedHtmlWithTwoImagesPointsAtTheStoredImages)
{
    // The charset of a newsletter's page is UTF-8 as often as not; it must not keep the page
    // from being the parent of its pictures.
    for (const char* charset : {"us-ascii", "UTF-8"}) {
        SCOPED_TRACE(charset);
        long id = AddMessage(std::string("From: a@example.com\nSubject: Related\nMIME-Version: 1.0\n"
                                         "Content-Type: multipart/related; boundary=\"rel\"; type=\"text/html\"\n\n"
                                         "--rel\nContent-Type: text/html; charset=") +
                             charset +
                             "\n\n<html><BODY background=bg.png><p>Hi</p>\n"
                             "<IMG SRC=\"cid:logo.gif@x\" ALT='Logo'></BODY></html>\n"
                             "--rel\nContent-Type: image/gif\nContent-ID: <logo.gif@x>\n"
                             "Content-Transfer-Encoding: base64\n\n" +
                             kGif +
                             "\n--rel\nContent-Type: image/png\nContent-Location: bg.png\n"
                             "Content-Transfer-Encoding: base64\n\n" +
                             kPng + "\n--rel--\n");
        RunDriver();

        EXPECT_EQ(State(id), eStateParsed);
        std::vector<long> headers = HeaderIDs(id);
        ASSERT_EQ(headers.size(), 1u);
        std::vector<Row> parts = Parts(headers[0]);
        ASSERT_EQ(parts.size(), 3u);
        const std::string html = parts[0][6], gif = parts[1][6], png = parts[2][6];
        EXPECT_EQ(Row(parts[0].begin(), parts[0].end() - 1), (Row{"text", "html", "Sevenbit", "", "", ""}));
        EXPECT_EQ(Row(parts[1].begin(), parts[1].end() - 1),
                  (Row{"image", "gif", "BaseSixtyFour", "logo.gif@x", "", html}));
        EXPECT_EQ(Row(parts[2].begin(), parts[2].end() - 1), (Row{"image", "png", "BaseSixtyFour", "", "bg.png", html}));
        EXPECT_EQ(std::filesystem::path(html).extension(), ".html");
        EXPECT_EQ(std::filesystem::path(gif).extension(), ".gif");
        EXPECT_EQ(std::filesystem::path(png).extension(), ".png");
        EXPECT_TRUE(qv::test::ReadFile(gif).starts_with("GIF89a"));
        EXPECT_TRUE(qv::test::ReadFile(png).starts_with("\x89PNG"));

        // The page shows the stored pictures: its links name the files that exist.
        EXPECT_EQ(qv::test::ReadFile(html), "<html><BODY background=\"file:" + png + "\"><p>Hi</p>\r\n"
                                            "<IMG SRC=\"file:" + gif + "\" ALT='Logo'></BODY></html>");
        EXPECT_TRUE(std::filesystem::exists(gif));
        EXPECT_TRUE(std::filesystem::exists(png));
    }
}

TEST_F(StoreMessage, TypesWhoseExtensionCannotNameAFileAreStoredWithout)
{
    // In the system's table these types are listed first with "cwl.json", "json-patch" and
    // "gpkg.tar".
    long id = AddMessage("From: a@example.com\nSubject: Types\nMIME-Version: 1.0\n"
                         "Content-Type: multipart/mixed; boundary=m\n\n"
                         "--m\nContent-Type: application/cwl+json\n\n{}\n"
                         "--m\nContent-Type: application/json-patch+json\n\n[]\n"
                         "--m\nContent-Type: application/vnd.gentoo.gpkg\n\ntar\n--m--\n");
    RunDriver();

    EXPECT_EQ(State(id), eStateParsed);
    std::vector<Row> parts = Rows("SELECT c.subtype, c.data FROM EMailContent c JOIN EMailHeader h ON h.ID = c.hdrID "
                                  "WHERE h.msgID = ? ORDER BY c.ID",
                                  {id});
    ASSERT_EQ(parts.size(), 3u);
    for (const Row& part : parts) {
        // "~DB", six characters, and no extension or a dot with letters and digits.
        const std::string name = std::filesystem::path(part[1]).filename().string();
        const std::string extension = name.substr(9);
        EXPECT_TRUE(extension.empty() || (extension[0] == '.' && extension.size() > 1 &&
                                          std::all_of(extension.begin() + 1, extension.end(), ::isalnum)))
            << part[0] << ": " << name;
        EXPECT_TRUE(std::filesystem::exists(part[1])) << part[0];
    }
}

TEST_F(StoreMessage, GroupStoresItsMembersWithTheGroupsKind)
{
    long id = AddMessage("From: a@example.com\nTo: Friends: carol@example.com, Dave <dave@example.net>;, "
                         "eve@example.org\nSubject: Group\n\nbody\n");
    RunDriver();

    EXPECT_EQ(State(id), eStateParsed);
    std::vector<long> headers = HeaderIDs(id);
    ASSERT_EQ(headers.size(), 1u);
    std::vector<Row> to;
    for (const Row& row : Addresses(headers[0])) {
        if (row[0] == "5")
            to.push_back(row);
    }
    // The members, then the group's own row: its name and no address.
    EXPECT_EQ(to, (std::vector<Row>{{"5", "carol@example.com", ""},
                                    {"5", "dave@example.net", "Dave"},
                                    {"5", "", "Friends"},
                                    {"5", "eve@example.org", ""}}));
}

TEST_F(StoreMessage, AttachedMessageGetsAHeaderRowOfItsOwn)
{
    long id = AddMessage("From: outer@example.com\nSubject: Outer\nMIME-Version: 1.0\n"
                         "Content-Type: multipart/mixed; boundary=b\n\n"
                         "--b\nContent-Type: text/plain\n\nSee the attached message.\n"
                         "--b\nContent-Type: message/rfc822\n\n"
                         "From: Inner Sender <inner@example.org>\nSubject: Inner\n"
                         "Content-Type: text/plain\n\nThe inner text.\n"
                         "--b--\n");
    RunDriver();

    EXPECT_EQ(State(id), eStateParsed);
    std::vector<long> headers = HeaderIDs(id);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(Rows("SELECT subject FROM EMailHeader WHERE msgID = ? ORDER BY ID", {id}),
              (std::vector<Row>{{"Outer"}, {"Inner"}}));
    EXPECT_EQ(Addresses(headers[1]), (std::vector<Row>{{"2", "inner@example.org", "Inner Sender"}}));
    ASSERT_EQ(Parts(headers[0]).size(), 1u);
    ASSERT_EQ(Parts(headers[1]).size(), 1u);
    EXPECT_EQ(qv::test::ReadFile(Parts(headers[0])[0][6]), "See the attached message.");
    EXPECT_EQ(qv::test::ReadFile(Parts(headers[1])[0][6]), "The inner text.");
}

TEST_F(StoreMessage, WhichPartsAreStored)
{
    const struct {
        const char* label;
        const char* body; // after "MIME-Version: 1.0\n"
        std::vector<Row> parts; // type, subtype
    } cases[] = {
        {"alternative stores only the best part",
         "Content-Type: multipart/alternative; boundary=a\n\n--a\nContent-Type: text/plain\n\nplain\n"
         "--a\nContent-Type: text/html\n\n<p>html</p>\n--a--\n",
         {{"text", "html"}}},
        {"an alternative's empty last part is not the one stored",
         "Content-Type: multipart/alternative; boundary=a\n\n--a\nContent-Type: text/plain\n\nplain\n"
         "--a\nContent-Type: text/html\n\n<p>html</p>\n--a\n\n",
         {{"text", "html"}}},
        // The alternatives not chosen are other forms of the text, but what they attach is the
        // message's: Apple Mail's HTML form is a multipart/mixed of HTML pieces and attachments.
        {"the attachments of an alternative not chosen are stored after the chosen one",
         "Content-Type: multipart/alternative; boundary=a\n\n--a\nContent-Type: text/plain\n\nplain\n"
         "--a\nContent-Type: multipart/mixed; boundary=m\n\n--m\nContent-Type: text/html\n\n<p>one</p>\n"
         "--m\nContent-Type: image/jpeg; name=photo.jpg\nContent-Disposition: inline; filename=photo.jpg\n"
         "Content-Id: <photo@x>\n\nJFIF\n--m\nContent-Type: text/html\n\n<p>two</p>\n"
         "--m\nContent-Type: text/rtf; name=notes.rtf\n\n{\\rtf1}\n"
         "--m\nContent-Type: message/rfc822\n\nSubject: forwarded\n\nfw\n--m\nContent-Type: text/html\n\n<p>end</p>\n"
         "--m--\n--a--\n",
         {{"text", "plain"}, {"image", "jpeg"}, {"text", "rtf"}, {"text", "plain"}}},
        {"a page's first part and its pictures are no attachments",
         "Content-Type: multipart/alternative; boundary=a\n\n--a\nContent-Type: multipart/related; boundary=r\n\n"
         "--r\nContent-Type: text/html\n\n<img src=cid:g>\n--r\nContent-Type: image/gif\nContent-ID: <g>\n\nGIF89a\n"
         "--r\nContent-Type: application/pdf; name=a.pdf\n\n%PDF\n--r--\n--a\nContent-Type: text/plain\n\nplain\n--a--\n",
         {{"text", "plain"}, {"application", "pdf"}}},
        {"parts of types the parser does not know are stored as written",
         "Content-Type: multipart/mixed; boundary=m\n\n--m\nContent-Type: text/plain\n\ntext\n"
         "--m\nContent-Type: x-world/x-vrml\n\n#VRML V1.0 ascii\n"
         "--m\nContent-Type: BINARY; name=\"x\"\n\nxyz\n--m\nContent-Type: <html>\n\n<p>x</p>\n--m--\n",
         {{"text", "plain"}, {"x-world", "x-vrml"}, {"BINARY", ""}, {"html", ""}}},
        {"a message typed without a subtype stores its body", "Content-Type: html; charset=utf-8\n\n<p>Hi</p>\n",
         {{"html", ""}}},
        {"an empty part stores nothing",
         "Content-Type: multipart/mixed; boundary=m\n\n--m\nContent-Type: text/plain\n\n--m\n"
         "Content-Type: application/octet-stream\n\nxyz\n--m--\n",
         {{"application", "octet-stream"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        long id = AddMessage(std::string("From: a@example.com\nSubject: Parts\nMIME-Version: 1.0\n") + c.body);
        RunDriver();
        EXPECT_EQ(State(id), eStateParsed);
        std::vector<Row> parts = Rows("SELECT c.type, c.subtype FROM EMailContent c JOIN EMailHeader h ON h.ID = c.hdrID "
                                      "WHERE h.msgID = ? ORDER BY c.ID",
                                      {id});
        EXPECT_EQ(parts, c.parts);
    }
}

TEST_F(StoreMessage, AMessageWhoseParseTheRelayDidNotOutliveIsSetAside)
{
    // The relay ended four times while it parsed the first, three times while it parsed the
    // second (the count that the parse keeps in the row's MessageDateTime).
    const std::string text = "From: a@example.com\nSubject: Again\n\ntext\n";
    long poison = AddMessage(text);
    long again = AddMessage(text);
    long fine = AddMessage(text);
    ASSERT_EQ(m_connection->DBExecute("UPDATE Message SET MessageDateTime = ? WHERE ID = ?", {4L, poison}), 1);
    ASSERT_EQ(m_connection->DBExecute("UPDATE Message SET MessageDateTime = ? WHERE ID = ?", {3L, again}), 1);
    RunDriver();

    EXPECT_EQ(State(poison), eStateProcessed);
    EXPECT_TRUE(HeaderIDs(poison).empty());
    const std::string path = Rows("SELECT data FROM Message WHERE ID = ?", {poison})[0][0];
    EXPECT_EQ(m_host.Logged(4), (std::vector<std::string>{"Message " + std::to_string(poison) + " (" + path +
                                                          ") was being parsed when the relay ended, 4 times; it goes "
                                                          "to the mail program unparsed."}));
    // The others are parsed.
    for (long id : {again, fine}) {
        EXPECT_EQ(State(id), eStateParsed);
        EXPECT_EQ(HeaderIDs(id).size(), 1u);
    }
}

// The relay ended each time after the message was stored, before its part files were known to
// be on the disk (it is new again, with its rows): that is no parse the relay died in, however
// often it happens.
TEST_F(StoreMessage, AMessageStoredBeforeItsPartFilesWereSyncedIsNeverSetAside)
{
    const long id = AddMessage("From: a@example.com\nSubject: Again\n\ntext\n");
    for (int end = 0; end < 5; ++end) {
        RunDriver();
        ASSERT_EQ(State(id), eStateParsed);
        ASSERT_EQ(m_connection->DBExecute("UPDATE Message SET state = 1 WHERE ID = ?", {id}), 1);
    }
    RunDriver();
    EXPECT_EQ(State(id), eStateParsed);
    EXPECT_EQ(HeaderIDs(id).size(), 1u);
    EXPECT_TRUE(m_host.Logged(4).empty());
}

TEST_F(StoreMessage, UnreadableFileWaitsForTheNextTransaction)
{
    const std::string text = "From: a@example.com\nSubject: Later\n\ntext\n";
    long id = AddMessage(text);
    std::string path = Rows("SELECT data FROM Message WHERE ID = ?", {id})[0][0];
    std::string stored = qv::test::ReadFile(path);
    std::filesystem::rename(path, path + ".away");
    RunDriver();
    EXPECT_EQ(State(id), eStateNew);
    EXPECT_TRUE(HeaderIDs(id).empty());

    std::filesystem::rename(path + ".away", path);
    RunDriver();
    EXPECT_EQ(State(id), eStateParsed);
    EXPECT_EQ(HeaderIDs(id).size(), 1u);
}

TEST_F(StoreMessage, WithoutRoomForBodyFilesTheMessageWaits)
{
    // A file where the Body folder should be: no body file can be made. That is the machine's
    // fault, not the message's.
    std::filesystem::create_directories(InstallFolder() + "/Messages");
    qv::test::WriteFile(BodyFolder(), "not a folder");
    long id = AddMessage("From: a@example.com\nSubject: No room\n\ntext\n");
    long fragment = AddMessage("From: a@example.com\nSubject: Part 2\nMIME-Version: 1.0\n"
                               "Content-Type: message/partial; id=\"set@example.com\"; number=2; total=2\n\nrest\n");
    RunDriver();

    EXPECT_EQ(State(id), eStateNew);
    EXPECT_EQ(State(fragment), eStateNew);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailHeader"), 0) << "nothing half stored";
    EXPECT_EQ(Number("SELECT MAX(MessageDateTime) FROM Message"), 0) << "a parse that ended is no parse the relay died in";
    std::vector<std::string> errors = m_host.Logged(4);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Could not create a temporary file"), errors.end());
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        "Message " + std::to_string(id) +
                            " could not be stored now (Could not create a temporary file); it waits for the next "
                            "transaction."),
              errors.end());

    // Once there is room again (the folder is gone, and is made anew), the message is stored.
    std::filesystem::remove(BodyFolder());
    RunDriver();
    EXPECT_EQ(State(id), eStateParsed);
    EXPECT_EQ(State(fragment), eStateParsed);
    EXPECT_EQ(HeaderIDs(id).size(), 1u);
    EXPECT_EQ(BodyFiles().size(), 2u) << "the text and the fragment";
}

TEST_F(StoreMessage, AMessageWhoseOwnRowsAreRefusedGoesOnButABusyStoreLeavesItWaiting)
{
    // The second part's subtype is too long for its column: the message's own rows are refused.
    // It would fail the same way every time, so it goes on to the mail program unprinted.
    long refused = AddMessage("From: a@example.com\nSubject: Half\nMIME-Version: 1.0\n"
                              "Content-Type: multipart/mixed; boundary=m\n\n--m\nContent-Type: text/plain\n\nfirst\n"
                              "--m\nContent-Type: application/" + std::string(300, 'x') + "\n\nsecond\n--m--\n");
    RunDriver();

    EXPECT_EQ(State(refused), eStateProcessed) << "it still reaches the mail program";
    for (const char* table : {"EMailHeader", "EMailAddress", "EMailContent", "EMailContentParameter"})
        EXPECT_EQ(Number((std::string("SELECT COUNT(*) FROM ") + table).c_str()), 0) << table;
    EXPECT_TRUE(BodyFiles().empty());
    std::vector<std::string> errors = m_host.Logged(4);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Can't store the parsed message. Setting it to state 4."),
              errors.end());

    if (m_connection->GetDbmsName() != "SQLite")
        return; // the busy time-out below is SQLite's
    // Another connection holds the write lock past the driver's time-out: the store cannot take
    // the rows now, which is no fault of the message. It waits, nothing of it stored, and a
    // later transaction stores it.
    long waiting = AddMessage("From: a@example.com\nSubject: Busy\n\ntext\n");
    ASSERT_EQ(m_connection->DBBeginTransaction(), 1);
    ASSERT_EQ(m_connection->DBExecute("UPDATE Message SET state = state WHERE ID = ?", {refused}), 1);
    {
        CDBConnection driver;
        ASSERT_EQ(driver.DBExecute("PRAGMA busy_timeout = 100"), 1);
        std::atomic<int> run{1};
        qv::mime::RunControl control;
        control.runFlag = &run;
        EXPECT_EQ(qv::mime::RunParsePass(&driver, eTypeFetched, control), 0u);
    }
    ASSERT_EQ(m_connection->DBRollbackTransaction(), 1);
    EXPECT_EQ(State(waiting), eStateNew);
    EXPECT_TRUE(HeaderIDs(waiting).empty());
    EXPECT_TRUE(BodyFiles().empty()) << "its body file is removed with its rows";
    errors = m_host.Logged(4);
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        "Message " + std::to_string(waiting) +
                            " could not be stored now (The mail store cannot take the message now); it waits for the "
                            "next transaction."),
              errors.end());

    RunDriver();
    EXPECT_EQ(State(waiting), eStateParsed);
    EXPECT_EQ(HeaderIDs(waiting).size(), 1u);
}

TEST_F(StoreMessage, RowsOfAnInterruptedParseAreReplacedNotRepeated)
{
    long id = AddMessage("From: a@example.com\nSubject: Again\nMIME-Version: 1.0\n"
                         "Content-Type: multipart/mixed; boundary=m\n\n--m\nContent-Type: text/plain\n\none\n"
                         "--m\nContent-Type: message/rfc822\n\nSubject: Inner\n\ntwo\n--m--\n");
    RunDriver();
    ASSERT_EQ(HeaderIDs(id).size(), 2u);
    const std::vector<std::string> first = BodyFiles();
    ASSERT_EQ(first.size(), 2u);
    // As a parse without a transaction leaves a message that was stopped before its new state.
    ASSERT_EQ(m_connection->DBExecute("UPDATE Message SET state = 1 WHERE ID = ?", {id}), 1);
    RunDriver();

    EXPECT_EQ(State(id), eStateParsed);
    EXPECT_EQ(Rows("SELECT subject FROM EMailHeader WHERE msgID = ? ORDER BY ID", {id}),
              (std::vector<Row>{{"Again"}, {"Inner"}}));
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailContent"), 2);
    std::vector<std::string> now = BodyFiles();
    EXPECT_EQ(now.size(), 2u);
    for (const std::string& file : first)
        EXPECT_EQ(std::find(now.begin(), now.end(), file), now.end()) << "the first parse's file is gone: " << file;
}

// A stored message moves to state 2 only once its part files are on the disk: one whose file
// cannot be synced stays new, to be parsed again.
TEST_F(StoreMessage, AMessageIsParsedOnlyOnceItsPartFilesAreOnTheDisk)
{
    const long kept = AddMessage("Subject: kept\n\ntext\n");
    const long lost = AddMessage("Subject: lost\n\ntext\n");
    const std::string file = BodyFolder() + "/~DBsynced.txt";
    std::filesystem::create_directories(BodyFolder());
    qv::test::WriteFile(file, "text");
    {
        ParsedBatch batch(m_connection.get());
        batch.Add(kept, {file});
        EXPECT_FALSE(batch.Due());
        EXPECT_EQ(batch.Pass(), 0u); // on its way to the disk
        EXPECT_EQ(State(kept), eStateNew);
        batch.Add(lost, {BodyFolder() + "/~DBgone.txt"}); // taken away before it reached the disk
        EXPECT_EQ(batch.Finish(), 1u);
    }
    EXPECT_EQ(State(kept), eStateParsed);
    EXPECT_EQ(State(lost), eStateNew);
    EXPECT_TRUE(m_host.HasLogged(4, "Could not write decoded parts to the disk; their messages (1) wait for the next transaction."));
}

// A group whose commit fails (here a broken foreign key that SQLite finds only at the commit)
// leaves its messages new, without rows or part files, and a later pass stores them.
TEST_F(StoreMessage, AGroupThatCannotBeCommittedLeavesItsMessagesNewWithoutFiles)
{
    const long one = AddMessage("From: a@example.com\nSubject: One\n\none\n");
    const long two = AddMessage("From: a@example.com\nSubject: Two\n\ntwo\n");
    {
        ParsedBatch batch(m_connection.get());
        ASSERT_TRUE(batch.OpenGroup());
        ASSERT_EQ(m_connection->DBExecute("PRAGMA defer_foreign_keys = ON"), 1);
        for (long id : {one, two}) {
            CEMailMessage message(id, 1);
            ASSERT_TRUE(message.DBGet(m_connection.get()));
            ASSERT_EQ(qv::mime::ParseOneMessage(m_connection.get(), &message, message.GetDataStream(), &batch), 1);
        }
        EXPECT_EQ(BodyFiles().size(), 2u);
        ASSERT_EQ(m_connection->DBExecute("INSERT INTO EMailContentParameter (contentID, parameterType, "
                                          "attributeType, data) VALUES (?, 1, 1, '')",
                                          {999999L}),
                  1);
        EXPECT_FALSE(batch.CloseGroup());
        EXPECT_FALSE(m_connection->IsInTransaction());
        EXPECT_EQ(batch.Finish(), 0u);
    }
    for (long id : {one, two}) {
        EXPECT_EQ(State(id), eStateNew);
        EXPECT_TRUE(HeaderIDs(id).empty());
    }
    EXPECT_TRUE(BodyFiles().empty());
    EXPECT_TRUE(m_host.HasLogged(4, "Can't store the rows of parsed messages; their messages (2) wait for the next "
                                    "transaction."));

    RunDriver();
    for (long id : {one, two}) {
        EXPECT_EQ(State(id), eStateParsed);
        EXPECT_EQ(HeaderIDs(id).size(), 1u);
    }
    EXPECT_EQ(BodyFiles().size(), 2u);
}

TEST_F(StoreMessage, BodyFileNamesNeverRepeat)
{
    std::string body = "From: a@example.com\nSubject: Many\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=m\n\n";
    for (int i = 0; i < 300; ++i)
        body += "--m\nContent-Type: text/plain\n\npart " + std::to_string(i) + "\n";
    body += "--m--\n";
    long id = AddMessage(body);
    RunDriver();

    EXPECT_EQ(State(id), eStateParsed);
    EXPECT_EQ(Number("SELECT COUNT(DISTINCT data) FROM EMailContent"), 300);
    EXPECT_EQ(BodyFiles().size(), 300u);
    EXPECT_EQ(qv::test::ReadFile(Rows("SELECT data FROM EMailContent ORDER BY ID")[299][0]), "part 299");
}

} // namespace
} // namespace driver_test
