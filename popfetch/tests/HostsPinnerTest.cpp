// The hosts-file section editor: every user line stays byte for byte, the section is rewritten
// whole, and names resolve through the name service ("localhost" needs no network).

#include "platform/testsupport/TestSupport.h"
#include "popfetch/HostsPinner.h"
#include "popfetch/tests/TestSettings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const std::string kBegin(HostsSection::kBeginMarker);
const std::string kEnd(HostsSection::kEndMarker);

std::string Section(const std::string& body, const char* eol = "\r\n")
{
    return kBegin + eol + body + kEnd + eol;
}

std::string HostsPath()
{
    return qv::test::MakeTempDir("etc") + "/hosts";
}

struct FileRow {
    const char* label;
    std::string before;   // user text before the section
    bool hasSection;
    std::string entries;  // the section's entry lines
    std::string after;    // user text after it
    const char* eol;      // the line break the file uses
};

const FileRow kFiles[] = {
    {"CR LF, section in the middle", "127.0.0.1 localhost\r\n# mine\r\n", true, "10.0.0.1 mail.example.com\r\n",
     "192.168.1.5  printer  # lab\r\n", "\r\n"},
    {"LF, section in the middle", "127.0.0.1\tlocalhost\n::1 ip6-localhost\n", true, "10.0.0.1 a.example\n",
     "\n# trailing comment\n", "\n"},
    {"section at the start", "", true, "10.0.0.2 b.example\r\n", "10.1.1.1 user-host\r\n", "\r\n"},
    {"section at the end", "10.1.1.1 user-host\n", true, "10.0.0.2 b.example\n10.0.0.3 c.example\n", "", "\n"},
    {"no section", "127.0.0.1 localhost\n10.9.9.9 mail.example.com\n", false, "", "", "\n"},
    {"no section, CR LF, no final line break", "a\r\nb", false, "", "", "\r\n"},
    {"no section, LF, no final line break", "127.0.0.1 localhost\n10.9.9.9 x", false, "", "", "\n"},
};

} // namespace

TEST(HostsPinner, EveryUserLineIsKeptByteForByte)
{
    for (const FileRow& row : kFiles) {
        SCOPED_TRACE(row.label);
        const std::string path = HostsPath();
        qv::test::WriteFile(path, row.before + (row.hasSection ? Section(row.entries, row.eol) : "") + row.after);
        HostsPinner pinner(path);
        ASSERT_TRUE(pinner.PinHost("LocalHost"));
        EXPECT_EQ(GetLastError(), 0u);

        // The user's text around the section, as it was (a last line without its line break
        // gets one so the begin marker starts a line of its own).
        std::string before = row.before;
        if (!row.hasSection && !before.empty() && !before.ends_with('\n'))
            before += row.eol;
        const std::string entries = row.entries + "127.0.0.1 LocalHost" + row.eol;
        EXPECT_EQ(qv::test::ReadFile(path), before + Section(entries, row.eol) + row.after);

        ASSERT_TRUE(pinner.RemoveAll());
        EXPECT_EQ(qv::test::ReadFile(path), before + row.after);
    }
}

TEST(HostsPinner, NoHostsFileGetsOneHoldingOnlyTheSection)
{
    const std::string path = HostsPath();
    HostsPinner pinner(path);
    ASSERT_TRUE(pinner.RemoveHost("localhost")); // no file, no entry: nothing to do
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(pinner.PinHost("localhost"));
    EXPECT_EQ(qv::test::ReadFile(path), Section("127.0.0.1 localhost\r\n"));
    // Removing the last entry of a file that holds nothing else deletes the file.
    ASSERT_TRUE(pinner.RemoveHost("LOCALHOST"));
    EXPECT_FALSE(fs::exists(path));
}

TEST(HostsPinner, PinningAKnownNameOnlyChangesItsAddress)
{
    const std::string path = HostsPath();
    qv::test::WriteFile(path, "# top\r\n" + Section("10.0.0.1 first.example\r\n10.0.0.2 LOCALHOST\r\n"
                                                     "# hand-written note\r\n10.0.0.3 last.example\r\n"));
    HostsPinner pinner(path);
    ASSERT_TRUE(pinner.PinHost("localhost"));
    // Same place, new address; the note inside the section is gone.
    EXPECT_EQ(qv::test::ReadFile(path),
              "# top\r\n" + Section("10.0.0.1 first.example\r\n127.0.0.1 LOCALHOST\r\n10.0.0.3 last.example\r\n"));
    EXPECT_FALSE(pinner.RemoveHost("absent.example")); // not there: nothing saved
    ASSERT_TRUE(pinner.RemoveHost("first.example"));
    EXPECT_EQ(qv::test::ReadFile(path),
              "# top\r\n" + Section("127.0.0.1 LOCALHOST\r\n10.0.0.3 last.example\r\n"));
}

TEST(HostsPinner, ABeginMarkerWithoutEndMarkerStaysAnOrdinaryLine)
{
    const std::string path = HostsPath();
    const std::string user = "1.2.3.4 a\r\n" + kBegin + "\r\n5.6.7.8 b\r\n";
    qv::test::WriteFile(path, user);
    HostsPinner pinner(path);
    ASSERT_TRUE(pinner.PinHost("localhost"));
    EXPECT_EQ(qv::test::ReadFile(path), user + Section("127.0.0.1 localhost\r\n"));
    // The stray marker and the user's line after it survive the next rewrite as well.
    ASSERT_TRUE(pinner.PinHost("localhost"));
    ASSERT_TRUE(pinner.RemoveAll());
    EXPECT_EQ(qv::test::ReadFile(path), user);
}

TEST(HostsPinner, NamesThatCannotBePinned)
{
    const std::string path = HostsPath();
    const std::string text = "127.0.0.1 localhost\n";
    qv::test::WriteFile(path, text);
    HostsPinner pinner(path);
    for (const char* name : {"127.0.0.1", "", "bad name", "evil\r\n6.6.6.6 bank.example", "x#y"})
        EXPECT_FALSE(pinner.PinHost(name)) << name;
    EXPECT_FALSE(pinner.PinHost(nullptr));
    EXPECT_FALSE(pinner.PinHost(std::string(300, 'a').c_str()));
    EXPECT_EQ(qv::test::ReadFile(path), text);

    SetLastError(0);
    EXPECT_FALSE(pinner.PinHost("no-such-host.invalid"));
    EXPECT_GE(GetLastError(), 11001u); // the name service's error (no network: "try again")
    EXPECT_LE(GetLastError(), 11004u);
    EXPECT_EQ(qv::test::ReadFile(path), text);
}

TEST(HostsPinner, LinkModeAndFileAreKept)
{
    const std::string folder = qv::test::MakeTempDir("etc");
    const std::string target = folder + "/hosts.real";
    const std::string link = folder + "/hosts";
    qv::test::WriteFile(target, "127.0.0.1 localhost\n");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    fs::create_symlink(target, link);
    HostsPinner pinner(link);
    ASSERT_TRUE(pinner.PinHost("localhost"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(qv::test::ReadFile(target), "127.0.0.1 localhost\n" + Section("127.0.0.1 localhost\n", "\n"));
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2); // no work file
}

TEST(HostsPinner, TheHostsFileIsASetting)
{
    const std::string install = qv::test::MakeTempDir("install");
    qv::test::SetProductString("Install Directory", install);
    EXPECT_EQ(HostsPinner::ConfiguredPath(), install + "/hosts");
    EXPECT_EQ(HostsPinner().Path(), install + "/hosts");
    qv::test::SetProductString("HostsFile", "/etc/hosts");
    EXPECT_EQ(HostsPinner().Path(), "/etc/hosts");
}
