// RegisterComponent, UnregisterComponent and their helpers, called in this program: the keys
// and values written, what unregistering removes, and how failures are reported.

#include "RegistryFaults.h"
#include "RegistryTestHelpers.h"
#include "SelfRegTestIds.h"
#include "mailstore/RegisterComponent.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace {

using regtest::KeyExists;
using regtest::ReadText;
using regtest::StoreText;

constexpr const char* kClsidText = "{E0021C7C-F7E1-4166-B20F-A3BC7A59BDF8}";
constexpr const char* kIidText = "{ADC03811-DFAC-4793-B2F9-D68A99844878}";
const std::string kClsidKey = std::string("CLSID\\") + kClsidText;
const std::string kProductEntry = std::string("Software\\Zantor\\Quorvex\\") + kSelfRegTestProgId;

HRESULT Register(BOOL productKey = TRUE)
{
    return RegisterComponent(nullptr, CLSID_SelfRegTest, IID_SelfRegTest, kSelfRegTestDescription,
                             kSelfRegTestViProgId, kSelfRegTestProgId, productKey);
}

HRESULT Unregister()
{
    return UnregisterComponent(CLSID_SelfRegTest, IID_SelfRegTest, kSelfRegTestViProgId, kSelfRegTestProgId);
}

std::string ThisProgram()
{
    char path[PATH_MAX];
    return realpath("/proc/self/exe", path) ? path : "";
}

TEST(RegisterComponent, WritesEveryRowNamingTheModulesOwnFile)
{
    ASSERT_EQ(Register(), S_OK);
    struct Row {
        HKEY root;
        std::string key;
        const char* value;
        std::string data;
    } rows[] = {
        {HKEY_CLASSES_ROOT, kClsidKey, "", kSelfRegTestDescription},
        {HKEY_CLASSES_ROOT, kClsidKey + "\\InprocServer32", "", ThisProgram()},
        {HKEY_CLASSES_ROOT, kClsidKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {HKEY_CLASSES_ROOT, kClsidKey + "\\ProgID", "", kSelfRegTestProgId},
        {HKEY_CLASSES_ROOT, kClsidKey + "\\VersionIndependentProgID", "", kSelfRegTestViProgId},
        {HKEY_CLASSES_ROOT, kSelfRegTestViProgId, "", kSelfRegTestDescription},
        {HKEY_CLASSES_ROOT, std::string(kSelfRegTestViProgId) + "\\CLSID", "", kClsidText},
        {HKEY_CLASSES_ROOT, std::string(kSelfRegTestViProgId) + "\\CurVer", "", kSelfRegTestProgId},
        {HKEY_CLASSES_ROOT, kSelfRegTestProgId, "", kSelfRegTestDescription},
        {HKEY_CLASSES_ROOT, std::string(kSelfRegTestProgId) + "\\CLSID", "", kClsidText},
        {HKEY_LOCAL_MACHINE, kProductEntry, "Class", kClsidText},
        {HKEY_LOCAL_MACHINE, kProductEntry, "Interface", kIidText},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ReadText(row.root, row.key, row.value), row.data) << row.key << " " << row.value;

    CLSID found{};
    EXPECT_EQ(CLSIDFromProgID(kSelfRegTestViProgId, &found), S_OK);
    EXPECT_EQ(found, CLSID_SelfRegTest);
}

TEST(RegisterComponent, RegisteringTwiceLeavesOneSetOfKeys)
{
    ASSERT_EQ(Register(), S_OK);
    const std::string once = StoreText();
    ASSERT_EQ(Register(), S_OK);
    EXPECT_EQ(StoreText(), once);
}

TEST(RegisterComponent, UnregisteringRemovesEveryKeyItWroteAndNothingElse)
{
    regtest::WriteNeighbours();
    const std::string before = StoreText();
    ASSERT_EQ(Register(), S_OK);
    EXPECT_EQ(Unregister(), S_OK);
    EXPECT_EQ(StoreText(), before);

    // Never registered: succeeds and changes nothing.
    EXPECT_EQ(Unregister(), S_OK);
    EXPECT_EQ(StoreText(), before);
}

TEST(RegisterComponent, ProductKeyEntryOnlyOnRequestButAlwaysUnregistered)
{
    ASSERT_EQ(Register(FALSE), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kProductEntry));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, kClsidKey));

    // An entry left by an earlier registration that asked for it goes too.
    regtest::WriteText(HKEY_LOCAL_MACHINE, kProductEntry + "\\Below", "x", "y");
    EXPECT_EQ(Unregister(), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kProductEntry));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClsidKey));
}

TEST(RegisterComponent, ReportsTheFirstFailureAndStillWritesTheRowsAfterIt)
{
    struct Case {
        const char* name;
        bool createKey;
        LONG error;
    } cases[] = {
        {"ThreadingModel", false, ERROR_CANTWRITE}, // a value of the third row
        {"CurVer", true, ERROR_ACCESS_DENIED},      // a key in the middle
        {"Interface", false, ERROR_DISK_FULL},      // the very last value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Unregister(), S_OK);
        qv::test::RegistryFault fault(c.name, c.error, 0, c.createKey);
        EXPECT_EQ(Register(), HRESULT_FROM_WIN32(c.error));
        EXPECT_EQ(fault.Failures(), 1);
        EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, std::string(kSelfRegTestProgId) + "\\CLSID"), kClsidText);
    }
    // Two failures: the first one is reported.
    ASSERT_EQ(Unregister(), S_OK);
    qv::test::RegistryFault fault("CLSID", ERROR_CANTWRITE, 0, true);
    EXPECT_EQ(Register(), HRESULT_FROM_WIN32(ERROR_CANTWRITE));
    EXPECT_EQ(fault.Failures(), 2); // viProgID\CLSID and progID\CLSID
}

TEST(RegisterComponent, FailsWhenTheProductKeyEntryCannotBeCreated)
{
    qv::test::RegistryFault fault(kSelfRegTestProgId, ERROR_ACCESS_DENIED, 1, true); // the HKCR key goes through
    EXPECT_EQ(Register(), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kProductEntry));
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, kClsidKey + "\\InprocServer32"), ThisProgram());
}

TEST(RegisterComponent, ReportsAnUnwritableStore)
{
    const char* store = std::getenv("QUORVEX_REGISTRY");
    ASSERT_NE(store, nullptr);
    std::string saved = store;
    std::string folder = saved + ".folder";
    std::filesystem::create_directories(folder);
    setenv("QUORVEX_REGISTRY", folder.c_str(), 1);
    HRESULT hr = Register();
    setenv("QUORVEX_REGISTRY", saved.c_str(), 1);
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_EQ(static_cast<DWORD>(hr) & 0xFFFF0000u, 0x80070000u) << std::hex << hr;
}

TEST(RegisterComponent, RefusesProgIdsThatAreNotOneKeyName)
{
    regtest::WriteNeighbours();
    const std::string before = StoreText();
    const char* bad[] = {nullptr, "", "Quorvex.A\\B"};
    for (const char* progId : bad) {
        EXPECT_EQ(RegisterComponent(nullptr, CLSID_SelfRegTest, IID_SelfRegTest, "d", progId, kSelfRegTestProgId, TRUE),
                  E_INVALIDARG);
        EXPECT_EQ(RegisterComponent(nullptr, CLSID_SelfRegTest, IID_SelfRegTest, "d", kSelfRegTestViProgId, progId, TRUE),
                  E_INVALIDARG);
        // An empty ProgID would name the whole product key.
        EXPECT_EQ(UnregisterComponent(CLSID_SelfRegTest, IID_SelfRegTest, kSelfRegTestViProgId, progId), E_INVALIDARG);
        EXPECT_EQ(UnregisterComponent(CLSID_SelfRegTest, IID_SelfRegTest, progId, kSelfRegTestProgId), E_INVALIDARG);
    }
    EXPECT_EQ(StoreText(), before);
}

TEST(DeleteKeyTree, RemovesAKeyWithSeveralLevelsWhole)
{
    regtest::WriteText(HKEY_CLASSES_ROOT, "Tree\\A\\B\\C", "v", "1");
    regtest::WriteText(HKEY_CLASSES_ROOT, "Tree\\A\\D", "", "2");
    regtest::WriteText(HKEY_CLASSES_ROOT, "Tree\\E", "", "3");
    regtest::WriteText(HKEY_CLASSES_ROOT, "TreeSibling", "", "4");
    EXPECT_EQ(DeleteKeyTree(HKEY_CLASSES_ROOT, "Tree\\A"), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Tree\\A"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "Tree\\E"));
    EXPECT_EQ(DeleteKeyTree(HKEY_CLASSES_ROOT, "Tree"), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Tree"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "TreeSibling"));
    EXPECT_EQ(DeleteKeyTree(HKEY_CLASSES_ROOT, "Tree"), ERROR_FILE_NOT_FOUND);
}

TEST(DeleteKeyTree, RefusesAnEmptyNameAndLeavesTheRootAlone)
{
    regtest::WriteNeighbours();
    const std::string before = StoreText();
    for (const char* name : {static_cast<const char*>(nullptr), "", "\\", "\\\\"}) {
        EXPECT_EQ(DeleteKeyTree(HKEY_CLASSES_ROOT, name), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(DeleteKeyTree(HKEY_LOCAL_MACHINE, name), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(StoreText(), before);
}

TEST(WriteKeyValue, CreatesTheKeyAndSetsTheValueOrSaysWhyNot)
{
    EXPECT_TRUE(WriteKeyValue(HKEY_CLASSES_ROOT, "Key", "Sub", "data", "name"));
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, "Key\\Sub", "name"), "data");
    EXPECT_TRUE(WriteKeyValue(HKEY_CLASSES_ROOT, "Bare", nullptr, nullptr, nullptr));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "Bare"));
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, "Bare"), std::nullopt);

    qv::test::RegistryFault fault("name", ERROR_CANTWRITE);
    EXPECT_FALSE(WriteKeyValue(HKEY_CLASSES_ROOT, "Key", "Sub", "new", "name"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANTWRITE));
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, "Key\\Sub", "name"), "data");
}

TEST(GuidToText, BracedUpperCaseAndCutToTheBuffer)
{
    char text[kGuidTextSize];
    GuidToText(CLSID_SelfRegTest, text, sizeof text);
    EXPECT_STREQ(text, kClsidText);
    char small[10];
    GuidToText(CLSID_SelfRegTest, small, sizeof small);
    EXPECT_STREQ(small, "{E0021C7C");
}

} // namespace
