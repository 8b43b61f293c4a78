// The registry access layer: stored forms, the exceptions and their texts, the defaults of the
// wizard-mode flag, and reporting to the host's log.

#include "console/ConsoleHost.h"
#include "console/RegistryAccess.h"
#include "console/RegistryKey.h"
#include "console/RunWizardFlag.h"
#include "console/tests/ConsoleTestSupport.h"
#include "mailstore/tests/RegistryFaults.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace qv::console;
using qv::console::test::FakeUtility;
using qv::console::test::ImportRegistry;

namespace {

constexpr const char* kKey = "Software\\Zantor\\Quorvex\\Test";

// Runs call and returns the CRegistryException it throws (fails the test when it throws none).
template <class Call>
CRegistryException Thrown(Call call)
{
    try {
        call();
    } catch (const CRegistryException& error) {
        return error;
    }
    ADD_FAILURE() << "no CRegistryException";
    return CRegistryException(0);
}

std::string Raw(const char* valueName, DWORD* type)
{
    RegistryKey key;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, key.Out()), ERROR_SUCCESS);
    BYTE data[512];
    DWORD size = sizeof data;
    EXPECT_EQ(RegQueryValueExA(key.Get(), valueName, nullptr, type, data, &size), ERROR_SUCCESS);
    return std::string(reinterpret_cast<char*>(data), size);
}

std::string ReadString(const char* valueName, bool decode, DWORD size = 260)
{
    std::string buffer(size, 'x');
    RegReadString(HKEY_LOCAL_MACHINE, kKey, valueName, buffer.data(), size, decode);
    return buffer.c_str();
}

class ReportingHost {
public:
    ReportingHost() { SetHost(&utility); }
    ~ReportingHost() { SetHost(nullptr); }
    FakeUtility utility;
};

TEST(RegistryAccess, ComplementedPasswordRoundTrip)
{
    RegWriteString(HKEY_LOCAL_MACHINE, kKey, "Password", "abc", true);
    DWORD type = 0;
    EXPECT_EQ(Raw("Password", &type), "\x9E\x9D\x9C");
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(ReadString("Password", true), "abc");
    CRegistryException error = Thrown([] { ReadString("Password", false); });
    EXPECT_NE(error.GetCode(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(error.GetText().rfind("Error querying value Password : ", 0), 0u) << error.GetText();
}

TEST(RegistryAccess, ComplementedTextsAreCutAndMustFitTheBuffer)
{
    RegWriteString(HKEY_LOCAL_MACHINE, kKey, "Long", std::string(300, 'p').c_str(), true);
    DWORD type = 0;
    EXPECT_EQ(Raw("Long", &type).size(), kMaxComplementedLength);
    EXPECT_EQ(ReadString("Long", true, 257), std::string(256, 'p'));
    // 256 characters and the terminator do not fit 256 bytes.
    EXPECT_EQ(Thrown([] { ReadString("Long", true, 256); }).GetCode(), ERROR_MORE_DATA);
}

TEST(RegistryAccess, PlainStringsAndExpansion)
{
    setenv("QV_CONSOLE_TEST_DIR", "/opt/quorvex", 1);
    ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Test]\n"
                   "\"Plain\"=\"hello\"\n"
                   "\"Expand\"=hex(2):25,51,56,5f,43,4f,4e,53,4f,4c,45,5f,54,45,53,54,5f,44,49,52,25,2f,61,2e,77,61,76,00\n"
                   "\"Unset\"=hex(2):25,4e,4f,5f,53,55,43,48,5f,56,41,52,25,2f,78,00\n"
                   "\"Number\"=dword:00000007\n");
    for (bool decode : {false, true}) {
        EXPECT_EQ(ReadString("Plain", decode), "hello");
        EXPECT_EQ(ReadString("Expand", decode), "/opt/quorvex/a.wav");
        EXPECT_EQ(ReadString("Unset", decode), "%NO_SUCH_VAR%/x"); // left as it is
        EXPECT_NE(Thrown([&] { ReadString("Number", decode); }).GetCode(), ERROR_FILE_NOT_FOUND);
    }
    // An expansion longer than the buffer is refused, though the stored text fits it.
    setenv("QV_CONSOLE_TEST_DIR", std::string(300, 'd').c_str(), 1);
    CRegistryException error = Thrown([] { ReadString("Expand", false); });
    EXPECT_NE(error.GetCode(), ERROR_FILE_NOT_FOUND);
    EXPECT_NE(error.GetText().find("Error querying value Expand"), std::string::npos);
}

TEST(RegistryAccess, StringThatFillsTheBufferIsRefused)
{
    RegWriteString(HKEY_LOCAL_MACHINE, kKey, "Five", "12345", false);
    EXPECT_EQ(ReadString("Five", false, 6), "12345");
    EXPECT_EQ(Thrown([] { ReadString("Five", false, 5); }).GetCode(), ERROR_MORE_DATA);
}

TEST(RegistryAccess, MissingKeysAndValuesThrowNotFoundWithContext)
{
    CRegistryException noKey = Thrown([] {
        char buffer[10];
        RegReadString(HKEY_LOCAL_MACHINE, "Software\\Nowhere", "x", buffer, sizeof buffer, false);
    });
    EXPECT_EQ(noKey.GetCode(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(noKey.GetText().rfind("Error Opening Key Software\\Nowhere : ", 0), 0u) << noKey.GetText();

    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "Flag", true);
    CRegistryException noValue = Thrown([] { ReadString("Missing", false); });
    EXPECT_EQ(noValue.GetCode(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(noValue.GetText().rfind("Error querying value Missing : ", 0), 0u);
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, "Software\\Nowhere"));
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, kKey));
}

TEST(RegistryAccess, FlagsAreOneByte)
{
    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "On", true);
    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "Off", false);
    ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Test]\n"
                   "\"Seven\"=hex:07\n\"Dword\"=dword:00000001\n\"Text\"=\"1\"\n\"Empty\"=hex:\n");
    DWORD type = 0;
    EXPECT_EQ(Raw("On", &type), std::string("\x01", 1));
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(Raw("Off", &type), std::string("\0", 1));
    BYTE flag = 9;
    RegReadBool(HKEY_LOCAL_MACHINE, kKey, "On", &flag);
    EXPECT_EQ(flag, 1);
    RegReadBool(HKEY_LOCAL_MACHINE, kKey, "Off", &flag);
    EXPECT_EQ(flag, 0);
    RegReadBool(HKEY_LOCAL_MACHINE, kKey, "Seven", &flag);
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(Thrown([&] { RegReadBool(HKEY_LOCAL_MACHINE, kKey, "Dword", &flag); }).GetCode(), ERROR_MORE_DATA);
    for (const char* name : {"Text", "Empty"}) {
        const LONG code = Thrown([&] { RegReadBool(HKEY_LOCAL_MACHINE, kKey, name, &flag); }).GetCode();
        EXPECT_NE(code, ERROR_FILE_NOT_FOUND) << name;
        EXPECT_NE(code, ERROR_SUCCESS) << name;
    }
}

TEST(RegistryAccess, EnumerationEndsWithNoMoreItems)
{
    ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Test\\A]\n"
                   "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Test\\B]\n");
    RegistryKey key;
    RegOpenKeyChecked(HKEY_LOCAL_MACHINE, kKey, KEY_READ, key.Out());
    char name[260];
    DWORD length = sizeof name;
    RegEnumKeyChecked(key.Get(), 1, name, &length);
    EXPECT_STREQ(name, "B");
    length = sizeof name;
    CRegistryException end = Thrown([&] { RegEnumKeyChecked(key.Get(), 2, name, &length); });
    EXPECT_EQ(end.GetCode(), ERROR_NO_MORE_ITEMS);
    EXPECT_NE(end.GetText().find("Error enumerating key "), std::string::npos);
    EXPECT_NE(end.GetText().find(" at index 2 : "), std::string::npos) << end.GetText();
}

TEST(RegistryAccess, FailedWritesNameTheValueAndOnlyPlainText)
{
    struct Case {
        const char* label;
        std::function<void()> write;
        std::string context;
    } cases[] = {
        {"plain", [] { RegWriteString(HKEY_LOCAL_MACHINE, kKey, "Server", "mail.example.org", false); },
         "Error setting value Server to mail.example.org."},
        {"complemented", [] { RegWriteString(HKEY_LOCAL_MACHINE, kKey, "Server", "secret", true); },
         "Error setting value Server to ."},
        {"flag", [] { RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "Server", true); }, "Error setting value Server to ."},
    };
    for (const Case& c : cases) {
        qv::test::RegistryFault fault("Server", ERROR_ACCESS_DENIED);
        CRegistryException error = Thrown(c.write);
        EXPECT_EQ(error.GetCode(), ERROR_ACCESS_DENIED) << c.label;
        EXPECT_EQ(error.GetText().rfind(c.context + " : ", 0), 0u) << c.label << ": " << error.GetText();
    }
}

TEST(RegistryAccess, CopyTreeCopiesValuesAndSubkeys)
{
    ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Test\\From]\n\"a\"=\"1\"\n\"n\"=dword:00000005\n"
                   "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Test\\From\\Sub\\Deep]\n\"b\"=hex:01,02\n");
    RegistryKey from;
    RegistryKey to;
    RegOpenKeyChecked(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Test\\From", KEY_READ, from.Out());
    RegCreateKeyChecked(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Test\\To", to.Out(), KEY_ALL_ACCESS);
    EXPECT_EQ(RegCopyTree(from.Get(), to.Get()), ERROR_SUCCESS);
    std::string text;
    ASSERT_EQ(qv::registry::ExportText("HKLM\\Software\\Zantor\\Quorvex\\Test\\To", &text), ERROR_SUCCESS);
    EXPECT_NE(text.find("\"a\"=\"1\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"n\"=dword:00000005"), std::string::npos) << text;
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Test\\To\\Sub\\Deep]\n\"b\"=hex:01,02"),
              std::string::npos)
        << text;
}

TEST(RegistryAccess, ReportsGoToTheHostLogOnlyWhileThereIsOne)
{
    const CRegistryException error(ERROR_ACCESS_DENIED, "Error Opening Key X");
    ReportRegistryError(error); // no host: nothing, and no crash
    ReportingHost host;
    ReportRegistryError(error);
    ASSERT_EQ(host.utility.Logs().size(), 1u);
    EXPECT_EQ(host.utility.Logs()[0], "3 Startup: Error Opening Key X : Access is denied.");
}

TEST(RunWizardFlag, MissingOrOfAnotherShapeMeansRun)
{
    ReportingHost host;
    EXPECT_TRUE(IsRunWizardSet()); // missing, silently
    EXPECT_TRUE(host.utility.Logs().empty());
    ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services]\n\"RunWizard\"=dword:00000000\n");
    EXPECT_TRUE(IsRunWizardSet()); // another type: reported, and the wizard runs
    EXPECT_EQ(host.utility.Logs().size(), 1u);
    ASSERT_TRUE(ClearRunWizard());
    EXPECT_FALSE(IsRunWizardSet());
    RegWriteBool(HKEY_LOCAL_MACHINE, kServicesKey, "RunWizard", true);
    EXPECT_TRUE(IsRunWizardSet());
}

// A store that cannot be read tells nothing about the flag: it is no reason to run the wizard
// over the settings (nor for a page to import accounts as the wizard does).
TEST(RunWizardFlag, AStoreThatCannotBeReadIsNoWizard)
{
    ReportingHost host;
    RegWriteBool(HKEY_LOCAL_MACHINE, kServicesKey, "RunWizard", false);
    qv::test::WriteFile(qv::registry::StorePath(), "REGEDIT4\n\nthis line is no part of a store\n");
    std::string why;
    EXPECT_EQ(ReadRunWizard(&why), RunWizardState::kUnreadable);
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(IsRunWizardSet());
    EXPECT_FALSE(host.utility.Logs().empty());
    EXPECT_FALSE(ClearRunWizard(&why));
}

} // namespace
