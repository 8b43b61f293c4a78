// Reading the mail programs' own files: private-profile settings and Netscape preferences,
// including malformed, oversized and missing files.

#include "console/mailclients/MailFiles.h"
#include "console/mailclients/NetscapePreferences.h"
#include "console/mailclients/tests/MailFixture.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace qv::console;
using qv::console::test::MakeFile;

namespace {

struct ProfileRow {
    const char* label;
    std::string file;
    const char* section;
    const char* key;
    const char* expected;
};

TEST(PrivateProfile, ReadsValuesTheWayProgramsWroteThem)
{
    const ProfileRow rows[] = {
        {"plain", "[Settings]\nPOPAccount=joe@pop.example.com\n", "Settings", "POPAccount", "joe@pop.example.com"},
        {"names ignore case", "[settings]\npopaccount=a@b\n", "Settings", "POPAccount", "a@b"},
        {"blanks and CR LF", "[Settings]\r\n  RealName =  Joe Smith  \r\n", "Settings", "RealName", "Joe Smith"},
        {"quoted value", "[Settings]\nRealName=\"Joe\"\n", "Settings", "RealName", "Joe"},
        {"first key counts", "[Settings]\nUsesPOP=1\nUsesPOP=0\n", "Settings", "UsesPOP", "1"},
        {"first section counts", "[Settings]\nA=1\n[Other]\nA=3\n[Settings]\nA=2\n", "Settings", "A", "1"},
        {"other section only", "[Persona-Work]\nA=1\n", "Settings", "A", "<none>"},
        {"comment line", "[Settings]\n;A=1\n", "Settings", "A", "<none>"},
        {"key outside sections", "A=1\n[Settings]\n", "Settings", "A", "<none>"},
        {"unclosed section name", "[Settings\nA=1\n", "Settings", "A", "1"},
        {"no line break at the end", "[Settings]\nA=1", "Settings", "A", "1"},
        {"binary bytes", std::string("\xff\0[x\n[Settings]\n\0\x80=\n=\nA=1\n", 26), "Settings", "A", "1"},
    };
    for (const ProfileRow& row : rows) {
        const std::string path = MakeFile("Eudora.ini", row.file);
        EXPECT_EQ(PrivateProfile(path).GetString(row.section, row.key, "<none>", 255), row.expected) << row.label;
    }
}

TEST(PrivateProfile, CutsLongValuesAndLinesAndSurvivesMissingFiles)
{
    const std::string longValue(20000, 'v');
    const std::string path = MakeFile("Eudora.ini", "[Settings]\nA=" + longValue + "\nB=after\n");
    const PrivateProfile settings(path);
    EXPECT_EQ(settings.GetString("Settings", "A", "", 255), std::string(255, 'v'));
    EXPECT_EQ(settings.GetString("Settings", "B", "", 255), "after");

    EXPECT_EQ(PrivateProfile(qv::test::TestDir() + "/none.ini").GetString("Settings", "A", "dflt", 255), "dflt");
    EXPECT_EQ(PrivateProfile(qv::test::TestDir()).GetString("Settings", "A", "dflt", 255), "dflt");
    EXPECT_TRUE(PrivateProfile(qv::test::TestDir() + "/none.ini").GetSection("Settings").empty());
}

TEST(PrivateProfile, SectionKeepsWhatItsBufferHolds)
{
    const std::string path = MakeFile("Eudora.ini", "[Personalities]\nPersona0=Persona-Work\n; note\n\nPersona1=Persona-Home\n[Next]\nX=1\n");
    EXPECT_EQ(PrivateProfile(path).GetSection("Personalities"),
              (std::vector<std::string>{"Persona0=Persona-Work", "Persona1=Persona-Home"}));

    // 3000 entries of 7 characters and a NUL overflow the 16382 characters: 2047 fit whole, the
    // list's closing NUL leaves room for 4 characters of the next one.
    std::string many = "[Personalities]\n";
    for (int i = 0; i < 3000; ++i)
        many.append("P").append(std::to_string(100000 + i)).append("\n");
    const std::vector<std::string> entries = PrivateProfile(MakeFile("Eudora.ini", many)).GetSection("Personalities");
    ASSERT_EQ(entries.size(), 2048u);
    EXPECT_EQ(entries[2046], "P102046");
    EXPECT_EQ(entries[2047], "P102");
}

struct PreferenceRow {
    const char* label;
    std::string file;
    std::string expected;
};

TEST(NetscapePreferences, LastMatchingLineGivesTheValue)
{
    const PreferenceRow rows[] = {
        {"plain", "user_pref(\"mail.pop_name\", \"joe\");\n", "joe"},
        {"later line wins", "user_pref(\"mail.pop_name\", \"joe\");\nuser_pref(\"mail.pop_name\", \"ann\");\n", "ann"},
        {"inside a longer name", "user_pref(\"mail.pop_name_old\", \"old\");\n", "old"},
        {"line without a value", "user_pref(\"mail.pop_name\", \"joe\");\nuser_pref(\"mail.pop_name\", 3);\n", "joe"},
        {"empty value", "user_pref(\"mail.pop_name\", \"joe\");\nuser_pref(\"mail.pop_name\", \"\");\n", ""},
        {"not mentioned", "user_pref(\"mail.identity.username\", \"Joe\");\n", ""},
        {"CR LF lines", "user_pref(\"mail.pop_name\", \"joe\");\r\n", "joe"},
        {"name past the line limit", std::string(300, ' ') + "user_pref(\"mail.pop_name\", \"joe\");\n", ""},
        // The line's first 28 characters lead up to the value; the rest of 255 is its start.
        {"value cut at the line limit", "user_pref(\"mail.pop_name\", \"" + std::string(300, 'j') + "\");\n",
         std::string(227, 'j')},
    };
    for (const PreferenceRow& row : rows) {
        const auto value = LookUpPreference(MakeFile("prefs.js", row.file), "mail.pop_name");
        ASSERT_TRUE(value.has_value()) << row.label;
        EXPECT_EQ(*value, row.expected) << row.label;
    }
}

TEST(NetscapePreferences, NoFileGivesNoValue)
{
    EXPECT_FALSE(LookUpPreference(qv::test::TestDir() + "/prefs.js", "mail.pop_name").has_value());
    EXPECT_FALSE(LookUpPreference(qv::test::TestDir(), "mail.pop_name").has_value());
    EXPECT_FALSE(LookUpPreference("", "mail.pop_name").has_value());
}

TEST(MailFiles, BoundedLinesAndPaths)
{
    std::istringstream in(std::string(100000, 'a') + "\r\nb\rc\n\nlast");
    std::string line;
    ASSERT_TRUE(ReadBoundedLine(in, line, 10));
    EXPECT_EQ(line, "aaaaaaaaaa");
    ASSERT_TRUE(ReadBoundedLine(in, line, 10));
    EXPECT_EQ(line, "b\rc");
    ASSERT_TRUE(ReadBoundedLine(in, line, 10));
    EXPECT_EQ(line, "");
    ASSERT_TRUE(ReadBoundedLine(in, line, 10));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(ReadBoundedLine(in, line, 10));

    EXPECT_EQ(JoinMailPath("/opt/eudora", "Eudora.ini"), "/opt/eudora/Eudora.ini");
    EXPECT_EQ(JoinMailPath("/opt/eudora/", "Eudora.ini"), "/opt/eudora/Eudora.ini");
}

} // namespace
