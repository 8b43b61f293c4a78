// qvregedit, run as a program: import a .reg file with every value type, export it back.

#include "platform/registry/StoreHold.h"
#include "platform/registry/tests/RegTestHelpers.h"

#include <gtest/gtest.h>

using namespace qv::registry::test;

namespace {

// Written the way the exporter writes, so an import and an export give the same text back.
const std::string kEveryType = R"(REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Zantor]

[HKEY_LOCAL_MACHINE\Software\Zantor\Quorvex]
@="The default value"
"Install Directory"="/opt/quorvex"
"Empty"=""
"Quoted \"name\" \\ here"="C:\\Program Files\\\"Quorvex\""
"Eight bit"="café"
"Log Level"=dword:00000003
"Password"=hex:9e,9d,9c,00,00,01
"NoBytes"=hex:
"Path"=hex(2):25,48,4f,4d,45,25,2f,6d,61,69,6c,00
"Names"=hex(7):6f,6e,65,00,74,77,6f,00,00
"Nothing"=hex(0):
"Lines"=hex(1):61,0d,0a,62,00
"Big"=hex(b):01,00,00,00,00,00,00,00
"Blob"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\
  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,\
  2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f

[HKEY_LOCAL_MACHINE\Software\Zantor\Quorvex\Services]
"LastCheck"="08:05:12 AM 15-Dec-2026"

)";

std::string Tool()
{
    return qv::test::BinDir() + "/qvregedit";
}

std::string Write(const std::string& name, const std::string& text)
{
    const std::string path = qv::test::TestDir() + "/" + name;
    qv::test::WriteFile(path, text);
    return path;
}

} // namespace

TEST(QvRegEdit, ImportsEveryTypeAndExportsTheSameText)
{
    const std::string file = Write("every-type.reg", kEveryType);
    std::string output;
    ASSERT_EQ(qv::test::RunProgram({Tool(), "import", file}, {}, &output), 0) << output;

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    EXPECT_EQ(QueryBytes(key, nullptr, &type), std::string("The default value\0", 18));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(QueryBytes(key, "Password", &type), std::string("\x9e\x9d\x9c\0\0\1", 6));
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(QueryBytes(key, "Log Level", &type), std::string("\3\0\0\0", 4));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(QueryBytes(key, "Path", &type), std::string("%HOME%/mail\0", 12));
    EXPECT_EQ(type, REG_EXPAND_SZ);
    EXPECT_EQ(QueryBytes(key, "Names", &type), std::string("one\0two\0\0", 9));
    EXPECT_EQ(type, REG_MULTI_SZ);
    EXPECT_EQ(QueryBytes(key, "Quoted \"name\" \\ here"), std::string("C:\\Program Files\\\"Quorvex\"\0", 27));
    EXPECT_EQ(QueryBytes(key, "Blob").size(), 64u);
    RegCloseKey(key);

    const std::string exported = qv::test::TestDir() + "/exported.reg";
    ASSERT_EQ(qv::test::RunProgram({Tool(), "export", exported, "HKEY_LOCAL_MACHINE\\Software\\Zantor"}, {}, &output), 0)
        << output;
    EXPECT_EQ(qv::test::ReadFile(exported), kEveryType);
    ASSERT_EQ(qv::test::RunProgram({Tool(), "/e", "-", "hklm\\software\\zantor"}, {}, &output), 0) << output;
    EXPECT_EQ(output, kEveryType);
    // The whole store, and the store file, hold the same with the key made on the way.
    // The store's own text also carries its marks, which an import reads as comments.
    const std::string whole = "REGEDIT4\n; Quorvex registry store: whole only with its end line\n\n"
                              "[HKEY_LOCAL_MACHINE\\Software]\n\n" +
                              kEveryType.substr(10) + "; End of the Quorvex registry store\n";
    ASSERT_EQ(qv::test::RunProgram({Tool(), "export", "-"}, {}, &output), 0);
    EXPECT_EQ(output, whole);
    EXPECT_EQ(qv::test::ReadFile(qv::registry::StorePath()), whole);
    const std::string copy = Write("whole.reg", whole);
    ASSERT_EQ(qv::test::RunProgram({Tool(), "import", copy}, {}, &output), 0) << output;
    EXPECT_EQ(qv::test::ReadFile(qv::registry::StorePath()), whole);
}

TEST(QvRegEdit, ImportsVersion5FilesWithDeletions)
{
    const std::string before = Write("before.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A\\Old]\n\"x\"=\"1\"\n\n"
                                                    "[HKEY_CURRENT_USER\\B]\n\"keep\"=\"1\"\n\"drop\"=\"2\"\n");
    ASSERT_EQ(qv::test::RunProgram({Tool(), "/s", before}), 0);
    const std::string change = Write("change.reg", "Windows Registry Editor Version 5.00\r\n\r\n"
                                                    "[-HKEY_CURRENT_USER\\A]\r\n\r\n"
                                                    "[HKEY_CURRENT_USER\\B]\r\n\"drop\"=-\r\n\"new\"=dword:00000010\r\n");
    ASSERT_EQ(qv::test::RunProgram({Tool(), "import", change}), 0);
    std::string text;
    ASSERT_EQ(qv::registry::ExportText("HKEY_CURRENT_USER", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, "REGEDIT4\n\n[HKEY_CURRENT_USER\\B]\n\"keep\"=\"1\"\n\"new\"=dword:00000010\n\n");
}

TEST(QvRegEdit, BadInputFailsWithItsLineAndImportsNothing)
{
    const std::string bad = Write("bad.reg", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Half]\n\"ok\"=\"1\"\n"
                                             "\"broken\"=dword:zz\n");
    std::string output;
    EXPECT_EQ(qv::test::RunProgram({Tool(), "import", bad}, {}, &output), 1);
    EXPECT_NE(output.find(bad + ": line 5: a dword value must be 1 to 8 hex digits"), std::string::npos) << output;
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Half", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(qv::test::RunProgram({Tool(), "import", qv::test::TestDir() + "/missing.reg"}, {}, &output), 1);
    EXPECT_NE(output.find("cannot read"), std::string::npos) << output;
    EXPECT_EQ(qv::test::RunProgram({Tool(), "export", "-", "HKEY_LOCAL_MACHINE\\Software\\Missing"}, {}, &output), 1);
    EXPECT_NE(output.find("no such key: HKEY_LOCAL_MACHINE\\Software\\Missing"), std::string::npos) << output;
    EXPECT_EQ(qv::test::RunProgram({Tool(), "export", "-", "Software"}, {}, &output), 1);
    EXPECT_NE(output.find("not a key path"), std::string::npos) << output;
    EXPECT_EQ(qv::test::RunProgram({Tool(), "frobnicate"}, {}, &output), 2);
    EXPECT_NE(output.find("usage"), std::string::npos);

    // A malformed store: the tool says which file and line, and leaves it alone.
    const std::string store = qv::registry::StorePath();
    qv::test::WriteFile(store, "REGEDIT4\n[HKEY_USERS\\A]\n\"x\"=\n");
    const std::string good = Write("good.reg", "REGEDIT4\n\n[HKEY_USERS\\B]\n");
    EXPECT_EQ(qv::test::RunProgram({Tool(), "import", good}, {}, &output), 1);
    EXPECT_NE(output.find(store + ":3: unknown value data"), std::string::npos) << output;
    EXPECT_EQ(qv::test::ReadFile(store), "REGEDIT4\n[HKEY_USERS\\A]\n\"x\"=\n");
}

TEST(QvRegEdit, KeysTooDeepOrWithTooLongAPathAreRefusedWithTheirLine)
{
    // Each level costs the store the whole path again: 8000 levels of 2 bytes would store 64 MB.
    auto nested = [](std::size_t levels, const std::string& name) {
        std::string path = "HKEY_LOCAL_MACHINE\\Software\\Deep";
        for (std::size_t i = 2; i < levels; ++i)
            path += "\\" + name;
        return path;
    };
    struct Case {
        const char* label;
        std::string key;
        const char* refusal; // null: imported
    };
    const Case cases[] = {
        {"512 levels", nested(512, "a"), nullptr},
        {"513 levels", nested(513, "a"), "line 3: the key is 513 levels deep; at most 512 are taken"},
        {"8000 levels", nested(8000, "a"), "line 3: the key is 8000 levels deep; at most 512 are taken"},
        {"a path of 2048 characters", nested(2, "") + "\\" + std::string(2048 - nested(2, "").size() - 1, 'n'),
         nullptr},
        {"a path of 2049 characters", nested(2, "") + "\\" + std::string(2049 - nested(2, "").size() - 1, 'n'),
         "line 3: the key's path is 2049 characters long; at most 2048 are taken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = Write("deep.reg", "REGEDIT4\n\n[" + c.key + "]\n\"v\"=\"1\"\n");
        std::string output;
        EXPECT_EQ(qv::test::RunProgram({Tool(), "import", file}, {}, &output), c.refusal ? 1 : 0) << output;
        if (c.refusal) {
            EXPECT_NE(output.find(file + ": " + c.refusal), std::string::npos) << output;
        }
        std::string exported;
        EXPECT_EQ(qv::test::RunProgram({Tool(), "export", "-", c.key}, {}, &exported), c.refusal ? 1 : 0);
        const std::string clean = Write("clean.reg", "REGEDIT4\n\n[-HKEY_LOCAL_MACHINE\\Software\\Deep]\n");
        EXPECT_EQ(qv::test::RunProgram({Tool(), "import", clean}, {}, &output), 0) << output;
    }
}

// While a program holds the store (the relay, which writes its schedules back when it closes),
// an import is refused with exit status 3 and changes nothing; once the hold is gone it goes in,
// and names the store it wrote. An export is never refused.
TEST(QvRegEdit, AnImportIsRefusedWhileAProgramHoldsTheStore)
{
    const std::string file = Write("schedule.reg", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Held]\n\"v\"=\"1\"\n");
    const std::string store = qv::registry::StorePath();
    std::string output;
    ASSERT_EQ(qv::test::RunProgram({Tool(), "import", file}, {}, &output), 0) << output;
    EXPECT_EQ(output, "qvregedit: imported " + file + " into the registry store " + store + "\n");
    const std::string before = qv::test::ReadFile(store);
    const std::string other = Write("other.reg", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Other]\n");
    {
        std::string problem;
        const auto hold = qv::registry::StoreHold::WhileRunning(std::chrono::seconds(10), &problem);
        ASSERT_TRUE(hold) << problem;
        EXPECT_EQ(qv::test::RunProgram({Tool(), "import", other}, {}, &output), 3) << output;
        EXPECT_NE(output.find("Quorvex is running with the registry store " + store + ": nothing was imported"),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("qvctl close"), std::string::npos) << output;
        EXPECT_EQ(qv::test::ReadFile(store), before);
        EXPECT_EQ(qv::test::RunProgram({Tool(), "export", "-", "HKEY_LOCAL_MACHINE\\Software\\Held"}, {}, &output), 0);
    }
    EXPECT_EQ(qv::test::RunProgram({Tool(), "import", other}, {}, &output), 0) << output;
    EXPECT_EQ(output, "qvregedit: imported " + other + " into the registry store " + store + "\n");
}

// A program that starts while an import writes waits for it (and then reads what it wrote); it
// does not wait beyond its limit.
TEST(QvRegEdit, AProgramThatHoldsTheStoreWaitsForAnImportUnderWay)
{
    const std::string store = qv::registry::StorePath();
    ASSERT_EQ(qv::registry::ImportText("REGEDIT4\n\n[HKEY_USERS\\A]\n", nullptr), ERROR_SUCCESS);
    std::unique_ptr<qv::registry::StoreHold> import;
    std::string problem;
    ASSERT_EQ(qv::registry::StoreHold::ForImport(&import, &problem), qv::registry::StoreHold::ImportResult::Taken)
        << problem;
    EXPECT_FALSE(qv::registry::StoreHold::WhileRunning(std::chrono::milliseconds(200), &problem));
    EXPECT_EQ(problem, "an import into the registry store did not end in time");
    // Another import that has the store is waited for, not taken for the relay.
    std::unique_ptr<qv::registry::StoreHold> second;
    EXPECT_EQ(qv::registry::StoreHold::ForImport(&second, &problem, std::chrono::milliseconds(200)),
              qv::registry::StoreHold::ImportResult::Busy);
    import.reset();
    problem.clear();
    EXPECT_TRUE(qv::registry::StoreHold::WhileRunning(std::chrono::milliseconds(200), &problem)) << problem;
    EXPECT_EQ(qv::registry::StoreHold::LockPath(), store + ".inuse");
}
