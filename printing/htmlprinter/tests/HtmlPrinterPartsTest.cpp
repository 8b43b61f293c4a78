// HtmlPrinter's parts that need no browser: addresses, the request rule, the page's references
// to its folder, the print's folder, the page-setup codes, Services.INI, and the header and
// footer laid over printed pages.
#include "printing/htmlprinter/PageAddress.h"
#include "printing/htmlprinter/PageDecoration.h"
#include "printing/htmlprinter/PageReferences.h"
#include "printing/htmlprinter/PdfOverlay.h"
#include "printing/htmlprinter/PrintStage.h"
#include "printing/htmlprinter/RequestGate.h"
#include "printing/htmlprinter/ServicesIni.h"

#include "platform/print/tests/KeptJobs.h"
#include "platform/print/tests/PdfPages.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace qv::htmlprinter;
using qv::test::MakeTempDir;
using qv::test::ReadFile;
using qv::test::WriteFile;

TEST(PageAddress, TheCommandLineTailIsTheAddress)
{
    const std::string folder = MakeTempDir("body");
    const std::string file = folder + "/part one.html";
    WriteFile(file, "<p>x</p>");
    char program[] = "HtmlPrinter";
    std::string a = "file://" + folder + "/part", b = "one.html";
    char* argv[] = {program, a.data(), b.data(), nullptr};
    const QString tail = CommandLineTail(3, argv);
    EXPECT_EQ(tail.toStdString(), "file://" + file);

    const PageAddress address = ParsePageAddress(tail);
    EXPECT_EQ(address.kind, PageAddress::Kind::StoredFile);
    EXPECT_EQ(address.filePath.toStdString(), std::filesystem::canonical(file).string());
    EXPECT_EQ(address.folder.toStdString(), std::filesystem::canonical(folder).string());
    EXPECT_EQ(address.url, QUrl::fromLocalFile(address.filePath));
}

TEST(PageAddress, OnlyLocalFilesAndWebPagesAreAccepted)
{
    using Kind = PageAddress::Kind;
    const struct {
        const char* address;
        Kind kind;
    } cases[] = {
        {"", Kind::None},
        {"   ", Kind::None},
        {"file:///no/such/file.html", Kind::StoredFile}, // accepted, but nothing to load
        {"FILE:///no/such/file.html", Kind::StoredFile},
        {"file://server/share/file.html", Kind::Refused},
        {"http://example.org/page.html", Kind::Web},
        {"HTTPS://example.org/", Kind::Web},
        {"http://", Kind::Refused},
        {"ftp://example.org/file.html", Kind::Refused},
        {"javascript:alert(1)", Kind::Refused},
        {"/etc/passwd", Kind::Refused},
        {"mailto:someone@example.org", Kind::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const PageAddress address = ParsePageAddress(QString::fromUtf8(c.address));
        EXPECT_EQ(address.kind, c.kind);
        if (c.kind == Kind::StoredFile) {
            EXPECT_TRUE(address.filePath.isEmpty());
        }
    }
}

TEST(RequestGate, AStoredPartLoadsOnlyFilesOfItsOwnFolder)
{
    const std::string root = MakeTempDir("gate");
    const std::string body = root + "/Messages/Body";
    std::filesystem::create_directories(body + "/sub");
    for (const char* name : {"/Messages/Body/part.html", "/Messages/Body/pic.png", "/Messages/Body/sub/deep.png",
                             "/Messages/secret.txt"})
        WriteFile(root + name, "x");
    std::filesystem::create_symlink(root + "/Messages/secret.txt", body + "/link.txt");

    const RequestGate gate(ParsePageAddress(QString::fromStdString("file://" + body + "/part.html")));
    const std::map<std::string, bool> cases{
        {"file://" + body + "/part.html", true},
        {"file://" + body + "/pic.png", true},
        {"file://" + body + "/sub/deep.png", true},
        {"file://" + body + "/../secret.txt", false},
        {"file://" + root + "/Messages/secret.txt", false},
        {"file://" + body + "/link.txt", false}, // a link that leads out of the folder
        {"file://" + body + "/missing.png", false},
        {"file:///etc/passwd", false},
        {"http://127.0.0.1:9/remote.png", false},
        {"https://example.org/", false},
        {"data:image/png;base64,iVBORw0KGgo=", true},
    };
    for (const auto& [url, allowed] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(gate.Allows(QUrl(QString::fromStdString(url))), allowed);
    }
}

// With the list of its message's files, a page loads of its folder only itself and those.
TEST(RequestGate, WithTheMessagesFilesAPageLoadsOnlyThose)
{
    const std::string body = MakeTempDir("gate");
    fs::create_directories(body + "/sub");
    for (const char* name : {"/part.html", "/own.png", "/other.png", "/sub/own.png"})
        WriteFile(body + name, "x");
    const RequestGate gate(ParsePageAddress(QString::fromStdString("file://" + body + "/part.html")),
                           std::unordered_set<std::string>{"own.png", "missing.png"});
    const std::map<std::string, bool> cases{
        {"file://" + body + "/part.html", true},   {"file://" + body + "/own.png", true},
        {"file://" + body + "/other.png", false},  {"file://" + body + "/sub/own.png", false},
        {"file://" + body + "/missing.png", false},
    };
    for (const auto& [url, allowed] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(gate.Allows(QUrl(QString::fromStdString(url))), allowed);
    }
}

TEST(RequestGate, AWebPageLoadsOnlyFromTheWeb)
{
    const RequestGate gate(ParsePageAddress(QStringLiteral("http://example.org/page.html")));
    EXPECT_TRUE(gate.Allows(QUrl(QStringLiteral("http://example.org/pic.png"))));
    EXPECT_TRUE(gate.Allows(QUrl(QStringLiteral("https://cdn.example.net/style.css"))));
    EXPECT_FALSE(gate.Allows(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(gate.Allows(QUrl(QStringLiteral("ftp://example.org/x"))));
}

// What a page names of its folder "/q/Body", and how its absolute references are pointed at the
// copies: a table of pages and the references found ("name" relative, "/name" absolute).
TEST(PageReferences, TheWordsOfThePageThatNameFilesOfItsFolder)
{
    const struct {
        const char* label;
        const char* page;
        std::vector<std::string> found;
        const char* pointed; // with "a.png" and "b c.png" moved to "/s/page"
    } cases[] = {
        {"link rewriting's stored names", "<img src=\"file:/q/Body/a.png\"><img src=\"file:///q/Body/a.png\">",
         {"img", "src", "/a.png", "img", "src", "/a.png"},
         "<img src=\"file:///s/page/a.png\"><img src=\"file:///s/page/a.png\">"},
        {"escapes, a query and a fragment", "<img src='file:/q/Body/b%20c.png?x=1#top'>",
         {"img", "src", "/b c.png", "1"}, "<img src='file:///s/page/b%20c.png?x=1#top'>"},
        {"relative names and CSS (a word with a scheme names no file)",
         "<img src=a.png><p style=\"background:url(./b%20c.png)\">", {"img", "src", "a.png", "p", "style", "b c.png"},
         "<img src=a.png><p style=\"background:url(./b%20c.png)\">"},
        {"srcset entries and entities", "<img srcset=\"a.png 1x,/q/Body/b%20c.png 2x\" alt=&quot;a.png&quot;>",
         {"img", "srcset", "a.png", "1x", "/b c.png", "2x", "alt", "quot", "a.png", "quot"},
         "<img srcset=\"a.png 1x,file:///s/page/b%20c.png 2x\" alt=&quot;a.png&quot;>"},
        {"what names no file of the folder",
         "<img src=cid:a.png src=http://x/a.png src=file://host/q/Body/a.png src=/q/Body/sub/a.png "
         "src=/q/Bodya.png src=/q/Body/ src=../Body/a.png src=/q/Body/.. src=file:/etc/a.png>",
         {"img", "src", "src", "src", "src", "src", "src", "src", "src", "src"}, nullptr},
        {"a page of the start of stored names", "~DB~DB~DB~DB", {"~DB~DB~DB~DB"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> found;
        ForEachFolderReference(c.page, "/q/Body", [&](const FolderReference& reference) {
            found.push_back((reference.absolute ? "/" : "") + reference.name);
        });
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(PointReferencesAt(c.page, "/q/Body", {"a.png", "b c.png"}, "/s/page"),
                  c.pointed ? c.pointed : c.page);
    }
}

// The cost of finding the references grows with the page, not with the page times the files.
// One pass over this 6 MB page takes well under a second of the processor's time (a few seconds
// under the sanitizers); a search from every "~DB" on takes hours. The bound counts this thread's
// own processor time, which other work on the machine does not stretch, with room to spare.
TEST(PageReferences, FindingThemTakesOnePassOverThePage)
{
    std::string page;
    for (int i = 0; i < 2 * 1024 * 1024; ++i)
        page += i % 1000 == 0 ? " <img src=\"file:/q/Body/~DBabcdef.png\"> " : "~DB";
    const auto threadSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    };
    const double start = threadSeconds();
    std::size_t found = 0;
    ForEachFolderReference(page, "/q/Body", [&](const FolderReference& reference) { found += reference.absolute; });
    const std::string pointed = PointReferencesAt(page, "/q/Body", {"~DBabcdef.png"}, "/s/page");
    EXPECT_EQ(found, 2098u);
    EXPECT_LT(threadSeconds() - start, 60.0);
    EXPECT_EQ(pointed.size(), page.size() + found * (std::strlen("file:///s/page/") - std::strlen("file:/q/Body/")));
}

// The print's folder as root makes it (these tests need root, which alone can give files away).
class PrintStageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root";
        parent = MakeTempDir("stages");
        ASSERT_EQ(chmod(parent.c_str(), 01777), 0);
        victim = MakeTempDir("victim");
        WriteFile(victim + "/secret.pdf", "root's own");
    }

    static std::string Mode(const std::string& path)
    {
        struct stat info {};
        lstat(path.c_str(), &info);
        return std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid) + " " +
               std::to_string(info.st_mode & 07777);
    }

    // A removal's bound: so many entries, a minute.
    static RemovalBound Bound(std::size_t entries = kMaxRemovedEntries)
    {
        RemovalBound bound;
        bound.entries = entries;
        bound.deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        return bound;
    }

    // A chain of folders, levels deep, below folder; the deepest holds a file.
    static void MakeChain(const std::string& folder, int levels)
    {
        int at = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        for (int level = 0; level < levels; ++level) {
            ASSERT_EQ(mkdirat(at, "d", 0700), 0);
            const int inner = openat(at, "d", O_RDONLY | O_DIRECTORY);
            close(at);
            at = inner;
        }
        close(openat(at, "file", O_WRONLY | O_CREAT, 0600));
        close(at);
    }

    const PrintAccount account{54321, 54322};
    std::string parent;
    std::string victim;
};

// A folder of any depth goes, each of its entries visited once: the walk goes
// kMaxFolderDepth levels down at a time and moves what lies deeper up into the stage.
TEST_F(PrintStageTest, AFolderOfAnyDepthGoesAndEachEntryIsVisitedOnce)
{
    std::string why;
    std::unique_ptr<PrintStage> stage = PrintStage::Make(parent, account, &why);
    ASSERT_TRUE(stage) << why;
    for (const int levels : {80, 1000}) {
        MakeChain(stage->Path() + "/home", levels);
        fs::rename(stage->Path() + "/home/d", stage->Path() + "/home/chain" + std::to_string(levels));
    }
    fs::create_symlink(victim, stage->Path() + "/home/chain80/d/d/d/link");
    const std::size_t entries = 80 + 1000 + 2 + 1 + 5; // the chains, their files, the link, the stage's folders
    RemovalBound bound = Bound();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(stage->Remove(&bound, &why)) << why;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(fs::exists(fs::symlink_status(stage->Path())));
    // Each moved folder's name is seen twice: where it was and where it went.
    const std::size_t visited = kMaxRemovedEntries - bound.entries;
    EXPECT_GE(visited, entries);
    EXPECT_LE(visited, entries + 2 * 1080 / (kMaxFolderDepth - 1) + 4);
    EXPECT_EQ(ReadFile(victim + "/secret.pdf"), "root's own");
}

// A removal stops at its bound, of entries or of time, and says why; what is left goes at the
// next removal.
TEST_F(PrintStageTest, ARemovalStopsAtItsBoundAndTheNextGoesOn)
{
    std::string why;
    std::unique_ptr<PrintStage> stage = PrintStage::Make(parent, account, &why);
    ASSERT_TRUE(stage) << why;
    for (int i = 0; i < 300; ++i)
        WriteFile(stage->Path() + "/home/f" + std::to_string(i), "");
    RemovalBound few = Bound(100);
    EXPECT_FALSE(stage->Remove(&few, &why));
    EXPECT_EQ(few.entries, 0u);
    EXPECT_NE(why.find("more than " + std::to_string(kMaxRemovedEntries) + " entries"), std::string::npos) << why;
    EXPECT_TRUE(fs::exists(stage->Path() + "/home"));
    RemovalBound late = Bound();
    late.deadline = std::chrono::steady_clock::now();
    EXPECT_FALSE(stage->Remove(&late, &why));
    EXPECT_NE(why.find("time"), std::string::npos) << why;

    RemovalBound next = Bound();
    EXPECT_TRUE(stage->Remove(&next, &why)) << why;
    EXPECT_FALSE(fs::exists(fs::symlink_status(stage->Path())));

    // Stages left by earlier prints share one bound; each that stays is named.
    for (const char* name : {"/quorvex-html-Left01", "/quorvex-html-Left02"}) {
        fs::create_directories(parent + name + "/home");
        for (int i = 0; i < 100; ++i)
            WriteFile(parent + name + "/home/f" + std::to_string(i), "");
    }
    RemovalBound shared = Bound(150);
    const std::vector<std::string> left = RemoveLeftStages(parent, &shared);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left.front().starts_with(parent + "/quorvex-html-Left0")) << left.front();
    shared = Bound();
    EXPECT_EQ(RemoveLeftStages(parent, &shared), std::vector<std::string>());
    EXPECT_TRUE(fs::is_empty(parent));
}

TEST_F(PrintStageTest, RootOwnsItAndTheAccountOwnsOnlyItsFourFolders)
{
    std::string why;
    std::unique_ptr<PrintStage> stage = PrintStage::Make(parent, account, &why);
    ASSERT_TRUE(stage) << why;
    const std::string path = stage->Path();
    EXPECT_TRUE(path.starts_with(parent + "/quorvex-html-")) << path;
    EXPECT_EQ(Mode(path), "0:54322 " + std::to_string(0710));
    EXPECT_EQ(Mode(path + "/page"), "0:54322 " + std::to_string(0710));
    for (const char* own : {"/home", "/run", "/tmp", "/pdf"})
        EXPECT_EQ(Mode(path + own), "54321:54322 " + std::to_string(0700)) << own;
    {
        const FileDescriptor copy = stage->NewPageFile("page.htm");
        ASSERT_TRUE(copy.IsOpen());
        EXPECT_FALSE(stage->NewPageFile("page.htm").IsOpen()) << "made once";
    }
    EXPECT_EQ(Mode(path + "/page/page.htm"), "0:54322 " + std::to_string(0640));
    // A link in the account's folder is removed, not followed.
    fs::create_directories(path + "/home/deep/er");
    fs::create_symlink(victim, path + "/home/deep/er/link");
    fs::create_symlink(victim + "/secret.pdf", path + "/run/file");
    RemovalBound bound = Bound();
    EXPECT_TRUE(stage->Remove(&bound, &why)) << why;
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_EQ(ReadFile(victim + "/secret.pdf"), "root's own");
}

// Of the PDF folder, only regular files that the account owns are handed on, by a path to the
// open file.
TEST_F(PrintStageTest, OnlyTheAccountsOwnPdfFilesAreHandedOn)
{
    std::string why;
    std::unique_ptr<PrintStage> stage = PrintStage::Make(parent, account, &why);
    ASSERT_TRUE(stage) << why;
    const std::string pdf = stage->Path() + "/pdf";
    for (const char* name : {"/b.pdf", "/a.pdf", "/root.pdf", "/notes.txt"})
        WriteFile(pdf + name, name);
    for (const char* name : {"/b.pdf", "/a.pdf", "/notes.txt"})
        ASSERT_EQ(chown((pdf + name).c_str(), account.uid, account.gid), 0);
    fs::create_symlink(victim + "/secret.pdf", pdf + "/link.pdf");
    ASSERT_EQ(mkfifo((pdf + "/fifo.pdf").c_str(), 0600), 0);
    ASSERT_EQ(lchown((pdf + "/fifo.pdf").c_str(), account.uid, account.gid), 0);
    std::vector<std::string> handed;
    EXPECT_TRUE(stage->HandOnPdfs([&](const std::string& path, const std::string& title) {
        EXPECT_TRUE(path.starts_with("/proc/self/fd/")) << path;
        handed.push_back(title + " " + ReadFile(path));
        return true;
    }));
    EXPECT_EQ(handed, (std::vector<std::string>{"a /a.pdf", "b /b.pdf"}));
    EXPECT_FALSE(stage->HandOnPdfs([](const std::string&, const std::string&) { return false; }));
}

// Only folders that are provably stages whose print ended are removed.
TEST_F(PrintStageTest, LeftStagesAreRemovedAndNothingElse)
{
    std::string why;
    std::unique_ptr<PrintStage> running = PrintStage::Make(parent, account, &why);
    ASSERT_TRUE(running) << why;
    const std::string left = parent + "/quorvex-html-L3ft00";
    fs::create_directories(left + "/home/x");
    fs::create_symlink(victim, left + "/home/x/link");
    const std::string link = parent + "/quorvex-html-L1nk00";
    fs::create_symlink(victim, link);
    const std::string others = parent + "/quorvex-html-0thers";
    fs::create_directories(others);
    ASSERT_EQ(chown(others.c_str(), account.uid, account.gid), 0);
    const std::string named = parent + "/quorvex-html-longer1";
    fs::create_directories(named);
    const std::string locked = parent + "/quorvex-html-L0cked";
    fs::create_directories(locked);
    const FileDescriptor lock(open(locked.c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_EQ(flock(lock.Get(), LOCK_EX), 0);

    RemovalBound bound = Bound();
    EXPECT_EQ(RemoveLeftStages(parent, &bound), std::vector<std::string>());
    EXPECT_FALSE(fs::exists(fs::symlink_status(left)));
    for (const std::string& kept : {running->Path(), link, others, named, locked})
        EXPECT_TRUE(fs::exists(fs::symlink_status(kept))) << kept;
    EXPECT_EQ(ReadFile(victim + "/secret.pdf"), "root's own");
}

TEST(PageSetupText, CodesAreExpandedAndSectionsPlaced)
{
    PageSetupContext context{QStringLiteral("file:///b/part.html"), QStringLiteral("The title"),
                             QDateTime(QDate(2024, 3, 9), QTime(14, 5)), 2, 7};
    const struct {
        const char* pattern;
        const char* left;
        const char* center;
        const char* right;
    } cases[] = {
        {"From: Ann&bPage &p of &P", "From: Ann", "", "Page 2 of 7"},
        {"&u&b&T", "file:///b/part.html", "", "14:05"},
        {"&w", "The title", "", ""},
        {"a&bb&bc", "a", "b", "c"},
        {"a&bb&bc&bd", "a", "b", "c d"},
        {"Tom &&b Jerry&", "Tom &b Jerry&", "", ""}, // "&&" is one "&", a last "&" stays
        {"&x&p", "&x2", "", ""},                     // not a code: kept
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const PageSetupLine line = ExpandPageSetup(QString::fromUtf8(c.pattern), context);
        EXPECT_EQ(line.left.toStdString(), c.left);
        EXPECT_EQ(line.center.toStdString(), c.center);
        EXPECT_EQ(line.right.toStdString(), c.right);
    }
    EXPECT_EQ(PrintJobTitle(QStringLiteral("&u&b&d"), context), context.address);
    EXPECT_EQ(PrintJobTitle(QStringLiteral("report.html&b&d"), context), QStringLiteral("report.html"));
    EXPECT_EQ(PrintJobTitle(QStringLiteral("&b&d"), context), context.address);
    EXPECT_EQ(PrintJobTitle(QString(), context), context.address);
}

TEST(ServicesIni, ShowHtmlIsReadFromTheGeneralSection)
{
    const std::string folder = MakeTempDir("ini");
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"[General]\nShowHTML=1\n", 1},
        {"[general]\r\n showhtml = 2 \r\n", 2},
        {"[Other]\nShowHTML=1\n", 0},
        {"[General]\nShowHTML=yes\n", 0},
        {"[General]\nShowHTML=3x\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile(folder + "/Services.INI", c.text);
        EXPECT_EQ(ReadShowHtml(QString::fromStdString(folder + "/Services.INI")), c.expected);
    }
    EXPECT_EQ(ReadShowHtml(QString::fromStdString(folder + "/missing.ini")), 0);
}

// The tests below draw PDFs with Qt, which needs an application object.
class PrintedPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
    }

    // A PDF whose pages each hold one of the texts near their middle.
    static QByteArray Document(const QStringList& pageTexts)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        for (qsizetype i = 0; i < pageTexts.size(); ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawText(QPointF(writer.width() / 4.0, writer.height() / 2.0), pageTexts[i]);
        }
        painter.end();
        return buffer.data();
    }

    static std::string Save(const QByteArray& pdf)
    {
        const std::string path = MakeTempDir("pdf") + "/out.pdf";
        WriteFile(path, pdf.toStdString());
        return path;
    }
};

TEST_F(PrintedPdf, HeaderAndFooterAreLaidOverEveryPage)
{
    const QByteArray content = Document({QStringLiteral("Body of page one"), QStringLiteral("Body of page two")});
    QString error;
    const std::vector<QSizeF> sizes = PdfPageSizes(content, &error);
    ASSERT_EQ(sizes.size(), 2u) << error.toStdString();
    EXPECT_NEAR(sizes[0].width(), 595.3, 1.0);
    EXPECT_NEAR(sizes[0].height(), 841.9, 1.0);

    PageGeometry geometry;
    geometry.paper = sizes[0];
    geometry.textLeft = 36;
    geometry.textRight = sizes[0].width() - 36;
    geometry.headerTop = 20;
    geometry.footerBottom = sizes[0].height() - 20;
    const QByteArray decorations = DrawPageDecorations(
        sizes, geometry, QStringLiteral("From: Ann <ann@example.org>&bPage &p of &P"), QStringLiteral("part.html&b&d"),
        {QStringLiteral("file:///x"), QString(), QDateTime::currentDateTime(), 0, 0});
    const QByteArray printed = OverlayPdfPages(content, decorations, &error);
    ASSERT_FALSE(printed.isEmpty()) << error.toStdString();

    const std::string path = Save(printed);
    EXPECT_EQ(qv::test::print::PdfPages(path), 2);
    const std::string text = qv::test::print::PdfText(path);
    const auto pageBreak = text.find('\f');
    ASSERT_NE(pageBreak, std::string::npos) << text;
    const std::string one = text.substr(0, pageBreak), two = text.substr(pageBreak);
    for (const char* expected : {"From: Ann <ann@example.org>", "Page 1 of 2", "Body of page one", "part.html"})
        EXPECT_NE(one.find(expected), std::string::npos) << expected << " in\n" << one;
    EXPECT_NE(two.find("Page 2 of 2"), std::string::npos) << two;
    EXPECT_NE(two.find("Body of page two"), std::string::npos) << two;

    // The header sits above the body, the footer below it, within the bands.
    std::map<std::string, qv::test::print::PdfWord> words;
    for (const auto& w : qv::test::print::PdfWords(path))
        words.emplace(w.text, w);
    EXPECT_NEAR(words.at("From:").yMin, 20, 3);
    EXPECT_NEAR(words.at("From:").xMin, 36, 2);
    EXPECT_NEAR(words.at("part.html").yMax, sizes[0].height() - 20, 3);
    EXPECT_NEAR(words.at("2").xMax, sizes[0].width() - 36, 2); // "Page 1 of 2" ends at the right
}

TEST_F(PrintedPdf, UnreadablePdfsAreReportedNotPrinted)
{
    QString error;
    EXPECT_TRUE(PdfPageSizes(QByteArray("not a pdf"), &error).empty());
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_TRUE(OverlayPdfPages(QByteArray("not a pdf"), Document({QStringLiteral("x")}), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
