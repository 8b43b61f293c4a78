// The .reg text reader and writer: each row is read, applied to an empty tree and written
// back, or must fail at a given line.

#include "platform/registry/RegScript.h"
#include "platform/registry/RegTextReader.h"
#include "platform/registry/RegTextWriter.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace qv::registry;

namespace {

struct ReadCase {
    const char* label;
    std::string input;
    std::string written; // the canonical text after reading
};

struct BadCase {
    const char* label;
    std::string input;
    int line;
    const char* message; // a part of the message
};

constexpr const char* kHeader = "REGEDIT4\n\n";
constexpr const char* kKey = "[HKEY_LOCAL_MACHINE\\Software\\Q]\n";

std::string Canonical(const std::string& body)
{
    return std::string(kHeader) + "[HKEY_LOCAL_MACHINE\\Software]\n\n" + kKey + body + "\n";
}

std::string ReadAndWrite(const std::string& input, RegTextError* error)
{
    RegScript script;
    if (!ReadRegText(input, &script, error))
        return "(failed)";
    auto top = RegKey::NewTop();
    ApplyRegScript(script, *top);
    return WriteRegTree(*top);
}

std::string Utf16Le(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

const std::vector<ReadCase> kReadCases = {
    {"canonical text stays as it is",
     Canonical("\"Name\"=\"Value\"\n@=\"default\"\n\"Empty\"=\"\"\n\"Num\"=dword:0000002a\n\"Bin\"=hex:00,01,ff\n"),
     Canonical("\"Name\"=\"Value\"\n@=\"default\"\n\"Empty\"=\"\"\n\"Num\"=dword:0000002a\n\"Bin\"=hex:00,01,ff\n")},
    {"escapes", Canonical("\"a\\\\b \\\"c\\\"\"=\"C:\\\\dir\\\\\"\n"), Canonical("\"a\\\\b \\\"c\\\"\"=\"C:\\\\dir\\\\\"\n")},
    {"a lone backslash is kept", std::string(kHeader) + kKey + "\"p\"=\"C:\\temp\"\n",
     Canonical("\"p\"=\"C:\\\\temp\"\n")},
    {"version 5 header, CRLF, comments, spacing",
     "Windows Registry Editor Version 5.00\r\n\r\n; a comment\r\n[HKEY_LOCAL_MACHINE\\Software\\Q]\r\n"
     "  \"a\" = \"b\"  \r\n\"n\"=DWORD:1F\r\n",
     Canonical("\"a\"=\"b\"\n\"n\"=dword:0000001f\n")},
    {"version 5 text in hex is UTF-16LE",
     std::string("Windows Registry Editor Version 5.00\n\n") + kKey +
         "\"e\"=hex(2):25,00,41,00,25,00,00,00\n\"m\"=hex(7):61,00,00,00,62,00,00,00,00,00\n\"b\"=hex:61,00\n",
     Canonical("\"e\"=hex(2):25,41,25,00\n\"m\"=hex(7):61,00,62,00,00\n\"b\"=hex:61,00\n")},
    {"UTF-16LE file", Utf16Le(std::string("Windows Registry Editor Version 5.00\r\n\r\n") + kKey + "\"k\"=\"v\"\r\n"),
     Canonical("\"k\"=\"v\"\n")},
    {"UTF-8 byte order mark", std::string("\xEF\xBB\xBF") + kHeader + kKey + "\"k\"=\"\xC3\xA9\"\n",
     Canonical("\"k\"=\"\xC3\xA9\"\n")},
    {"continued hex lines", std::string(kHeader) + kKey + "\"b\"=hex:01,02,\\\n  03,04,\\\n\t05\n\"c\"=hex:\n",
     Canonical("\"b\"=hex:01,02,03,04,05\n\"c\"=hex:\n")},
    {"hex(N) of any type, short forms of roots", std::string(kHeader) + "[HKLM\\Software\\Q]\n\"q\"=hex(b):01,02\n\"z\"=hex(0):\n",
     Canonical("\"q\"=hex(b):01,02\n\"z\"=hex(0):\n")},
    {"a string that cannot be quoted", std::string(kHeader) + kKey + "\"s\"=hex(1):61,0a,62,00\n\"t\"=hex(1):61\n",
     Canonical("\"s\"=hex(1):61,0a,62,00\n\"t\"=hex(1):61\n")},
    {"later lines replace and delete",
     std::string(kHeader) + kKey + "\"a\"=\"1\"\n\"b\"=\"2\"\n\"A\"=dword:3\n\"b\"=-\n[HKEY_LOCAL_MACHINE\\Software\\Q\\Sub\\Deep]\n"
         "\"x\"=\"y\"\n[-HKEY_LOCAL_MACHINE\\Software\\Q\\Sub]\n[-HKEY_LOCAL_MACHINE\\Software\\Gone]\n",
     Canonical("\"a\"=dword:00000003\n")},
    {"subkeys in name order, values in file order",
     std::string(kHeader) + "[HKEY_USERS\\b]\n\"z\"=\"1\"\n\"a\"=\"2\"\n[HKEY_USERS\\A]\n[HKEY_CLASSES_ROOT\\.q]\n@=\"x\"\n",
     std::string(kHeader) + "[HKEY_CLASSES_ROOT\\.q]\n@=\"x\"\n\n[HKEY_USERS\\A]\n\n[HKEY_USERS\\b]\n\"z\"=\"1\"\n\"a\"=\"2\"\n\n"},
};

const std::vector<BadCase> kBadCases = {
    {"empty", "", 1, "empty"},
    {"no header", "[HKEY_LOCAL_MACHINE\\A]\n", 1, "not a registry file"},
    {"value before any key", "REGEDIT4\n\n\"a\"=\"b\"\n", 3, "value line outside a key"},
    {"unknown root", "REGEDIT4\n\n[HKEY_NOWHERE\\A]\n", 3, "unknown root key \"HKEY_NOWHERE\""},
    {"key line unclosed", "REGEDIT4\n[HKEY_USERS\\A\n", 2, "closing \"]\""},
    {"root deletion", "REGEDIT4\n[-HKEY_USERS]\n", 2, "root key cannot be deleted"},
    {"value under a deleted key", "REGEDIT4\n[-HKEY_USERS\\A]\n\"a\"=\"b\"\n", 3, "deleted key"},
    {"stray line", "REGEDIT4\n[HKEY_USERS\\A]\nname=value\n", 3, "not a key, value or comment line"},
    {"no equals sign", "REGEDIT4\n[HKEY_USERS\\A]\n\"a\" \"b\"\n", 3, "expected \"=\""},
    {"unclosed name", "REGEDIT4\n[HKEY_USERS\\A]\n\"a=b\n", 3, "value name without a closing quote"},
    {"unclosed text", "REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=\"b\n", 3, "text without a closing quote"},
    {"text after the quote", "REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=\"b\" c\n", 3, "after the closing quote"},
    {"long dword", "REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=dword:123456789\n", 3, "dword"},
    {"bad dword", "REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=dword:xyz\n", 3, "dword"},
    {"unknown data", "REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=qword:1\n", 3, "unknown value data"},
    {"bad hex type", "REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=hex(zz):00\n", 3, "hex(N)"},
    {"bad byte on a continued line", "REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=hex:00,01,\\\n  02,0g\n", 4, "bad byte \"0g\""},
    {"missing byte", "REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=hex:00,,01\n", 3, "missing byte"},
    // What a file cut short or written by hand leaves: no byte may be guessed.
    {"one hex digit", "REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=hex:f\n", 3, "bad byte \"f\""},
    {"three hex digits", "REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=hex:00,abc\n", 3, "bad byte \"abc\""},
    {"trailing comma", "REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=hex:00,01,\n", 3, "ends in a comma"},
    {"continued list cut after its line break", "REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=hex:00,01,\\\n", 4,
     "stops after a line that says it goes on"},
    {"continued list cut at its backslash", "REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=hex:00,01,\\", 3,
     "past the end of the text"},
    {"continued list followed by a value", "REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=hex:00,\\\n\"b\"=\"c\"\n", 4,
     "bad byte"},
    {"a line that goes on without its comma", "REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=hex:00,01\\\n  02\n", 3,
     "must end in"},
};

} // namespace

TEST(RegText, ReadsAndWritesTheRegFormat)
{
    for (const ReadCase& c : kReadCases) {
        RegTextError error;
        EXPECT_EQ(ReadAndWrite(c.input, &error), c.written) << c.label << ": line " << error.line << ": " << error.message;
    }
}

TEST(RegText, FaultsNameTheirLine)
{
    for (const BadCase& c : kBadCases) {
        RegTextError error;
        EXPECT_EQ(ReadAndWrite(c.input, &error), "(failed)") << c.label;
        EXPECT_EQ(error.line, c.line) << c.label << ": " << error.message;
        EXPECT_NE(error.message.find(c.message), std::string::npos) << c.label << ": " << error.message;
    }
}

TEST(RegText, LongHexWrapsLikeRegedit)
{
    auto top = RegKey::NewTop();
    bool created = false;
    RegKey& key = top->CreatePath({"HKEY_LOCAL_MACHINE", "Software"}, &created);
    std::vector<BYTE> bytes(60);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<BYTE>(i);
    key.SetValue("ProductId", REG_BINARY, bytes);
    const std::string text = WriteRegTree(*top);
    EXPECT_EQ(text, "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software]\n"
                    "\"ProductId\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\\\n"
                    "  15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,\\\n"
                    "  2e,2f,30,31,32,33,34,35,36,37,38,39,3a,3b\n\n");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
    RegTextError error;
    EXPECT_EQ(ReadAndWrite(text, &error), text);
}
