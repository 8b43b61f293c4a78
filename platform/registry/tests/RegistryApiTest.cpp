// The Reg* functions: typed values, sizes, names, enumeration, deletion and handle rights.

#include "platform/registry/tests/RegTestHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <thread>

using namespace qv::registry::test;

namespace {

struct TypedValue {
    const char* name;
    DWORD type;
    std::string bytes;
};

const std::vector<TypedValue>& EveryType()
{
    static const std::vector<TypedValue> values = {
        {"Text", REG_SZ, std::string("hello world\0", 12)},
        {"Empty", REG_SZ, std::string("\0", 1)},
        {"", REG_SZ, std::string("the default\0", 12)},
        {"Quotes \"and\" \\ back", REG_SZ, std::string("C:\\dir\\\"x\"\0", 11)},
        {"Eight bit", REG_SZ, std::string("caf\xe9 \xc3\xa9\0", 8)},
        {"Line break", REG_SZ, std::string("two\r\nlines\0", 11)},
        {"No terminator", REG_SZ, "abc"},
        {"Zero length", REG_SZ, ""},
        {"Expand", REG_EXPAND_SZ, std::string("%HOME%/mail\0", 12)},
        {"Binary", REG_BINARY, std::string("\0\1\0\xff\0", 5)},
        {"No bytes", REG_BINARY, ""},
        {"Long", REG_BINARY, std::string(300, '\x5a')},
        {"Number", REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
        {"Short number", REG_DWORD, std::string("\x01\x02", 2)},
        {"Multi", REG_MULTI_SZ, std::string("one\0two\0\0", 9)},
        {"None", REG_NONE, std::string("\0\1", 2)},
        {"Qword", 11, std::string("\1\2\3\4\5\6\7\x08", 8)},
    };
    return values;
}

void ExpectEveryType(HKEY key)
{
    for (const TypedValue& v : EveryType()) {
        DWORD type = 0xFFFF;
        EXPECT_EQ(QueryBytes(key, v.name, &type), v.bytes) << v.name;
        EXPECT_EQ(type, v.type) << v.name;
    }
}

// The names RegEnumKeyExA (or RegEnumValueA) gives, index by index.
std::vector<std::string> Names(HKEY key, bool values)
{
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD size = sizeof name;
        const LONG rc = values ? RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr)
                               : RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            return names;
        EXPECT_EQ(rc, ERROR_SUCCESS);
        names.emplace_back(name, size);
    }
}

std::vector<std::string> SubKeyNames(HKEY key)
{
    return Names(key, false);
}

std::vector<std::string> ValueNames(HKEY key)
{
    return Names(key, true);
}

bool KeyExists(const char* path)
{
    HKEY key = nullptr;
    const LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

} // namespace

TEST(RegistryApi, EveryTypeRoundTripsThroughTheStoreFile)
{
    HKEY key = CreateKey("Software\\Zantor\\Types");
    for (const TypedValue& v : EveryType())
        ASSERT_EQ(SetBytes(key, v.name, v.type, v.bytes), ERROR_SUCCESS) << v.name;
    ExpectEveryType(key);

    const std::string text = qv::test::ReadFile(qv::registry::StorePath());
    EXPECT_NE(text.find("\"Text\"=\"hello world\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("@=\"the default\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"Quotes \\\"and\\\" \\\\ back\"=\"C:\\\\dir\\\\\\\"x\\\"\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"Line break\"=hex(1):74,77,6f,0d,0a,6c,69,6e,65,73,00\n"), std::string::npos);
    EXPECT_NE(text.find("\"Number\"=dword:12345678\n"), std::string::npos);
    EXPECT_NE(text.find("\"Short number\"=hex(4):01,02\n"), std::string::npos);
    EXPECT_NE(text.find("\"Qword\"=hex(b):01,02,03,04,05,06,07,08\n"), std::string::npos);

    ReloadStore();
    ExpectEveryType(key);
    EXPECT_EQ(qv::test::ReadFile(qv::registry::StorePath()), text);
    RegCloseKey(key);
}

TEST(RegistryApi, SmallBuffersGetMoreDataAndTheSizeNeeded)
{
    HKEY key = CreateKey("Software\\Sizes");
    ASSERT_EQ(SetBytes(key, "Greeting", REG_SZ, std::string("hello\0", 6)), ERROR_SUCCESS);
    ASSERT_EQ(SetBytes(key, "Bare", REG_SZ, "abc"), ERROR_SUCCESS);
    HKEY child = CreateKey("Software\\Sizes\\Child");

    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Greeting", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(type, REG_SZ);
    char buffer[16] = "xxxxxxxxxxxxxxx";
    size = 5;
    EXPECT_EQ(RegQueryValueExA(key, "Greeting", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    size = 6;
    EXPECT_EQ(RegQueryValueExA(key, "Greeting", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(RegQueryValueExA(key, "Greeting", nullptr, &type, reinterpret_cast<BYTE*>(buffer), nullptr),
              ERROR_INVALID_PARAMETER);

    // A string stored without its terminator is terminated when the buffer has room.
    std::memset(buffer, 'x', sizeof buffer);
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExA(key, "Bare", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 3u);
    EXPECT_STREQ(buffer, "abc");

    // Enumeration names: the size in counts the terminator, the length out does not.
    char name[8];
    DWORD nameSize = 5; // "Child" needs 6
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(nameSize, 6u);
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(nameSize, 5u);
    EXPECT_STREQ(name, "Child");
    nameSize = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(key, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    nameSize = 8; // "Greeting" needs 9
    size = sizeof buffer;
    EXPECT_EQ(RegEnumValueA(key, 0, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(nameSize, 9u);
    char longName[16];
    nameSize = sizeof longName;
    size = 2;
    EXPECT_EQ(RegEnumValueA(key, 0, longName, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(RegEnumValueA(key, 2, longName, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
    EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxName,
                               &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 1u);
    EXPECT_EQ(maxSubKey, 5u);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(maxName, 8u);
    EXPECT_EQ(maxData, 6u);
    RegCloseKey(child);
    RegCloseKey(key);
}

TEST(RegistryApi, NamesCompareWithoutCaseAndKeepTheirCase)
{
    HKEY key = CreateKey("Software\\CaseTest\\MixedCase");
    ASSERT_EQ(SetBytes(key, "ValueName", REG_SZ, std::string("one\0", 4)), ERROR_SUCCESS);
    ASSERT_EQ(SetBytes(key, "VALUENAME", REG_SZ, std::string("two\0", 4)), ERROR_SUCCESS);

    HKEY same = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\casetest\\mixedcase", 0, nullptr, 0, KEY_READ, nullptr,
                              &same, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    EXPECT_EQ(QueryBytes(same, "valuename"), std::string("two\0", 4));
    EXPECT_EQ(ValueNames(same), std::vector<std::string>{"ValueName"});

    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\CASETEST", 0, KEY_READ, &parent), ERROR_SUCCESS);
    EXPECT_EQ(SubKeyNames(parent), std::vector<std::string>{"MixedCase"});
    EXPECT_NE(qv::test::ReadFile(qv::registry::StorePath()).find("[HKEY_LOCAL_MACHINE\\Software\\CaseTest\\MixedCase]\n\"ValueName\"=\"two\""),
              std::string::npos);
    for (HKEY k : {key, same, parent})
        RegCloseKey(k);
}

TEST(RegistryApi, EnumerationOrderIsStableAcrossReloads)
{
    HKEY key = CreateKey("Software\\Order");
    for (const char* name : {"b", "A", "c", "B2", "a1"})
        RegCloseKey(CreateKey(std::string("Software\\Order\\") + name));
    for (const char* name : {"zeta", "Alpha", "mid", ""})
        ASSERT_EQ(SetBytes(key, name, REG_DWORD, std::string(4, '\0')), ERROR_SUCCESS);

    const std::vector<std::string> keys = {"A", "a1", "b", "B2", "c"};
    const std::vector<std::string> values = {"zeta", "Alpha", "mid", ""};
    EXPECT_EQ(SubKeyNames(key), keys);
    EXPECT_EQ(ValueNames(key), values);
    ReloadStore();
    EXPECT_EQ(SubKeyNames(key), keys);
    EXPECT_EQ(ValueNames(key), values);
    // Replacing a value keeps its place.
    ASSERT_EQ(SetBytes(key, "ALPHA", REG_SZ, std::string("x\0", 2)), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key), values);
    RegCloseKey(key);
}

TEST(RegistryApi, CreateMakesTheKeysOnTheWayAndReportsWhatItDid)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "One\\Two\\Three", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "One\\Two", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);
    // The roots are separate trees.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "One", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "One\\Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST(RegistryApi, DeleteKeyRefusesSubkeysAndDeleteTreeTakesThemAll)
{
    HKEY leaf = CreateKey("Software\\Tree\\Branch\\Leaf");
    ASSERT_EQ(SetBytes(leaf, "v", REG_SZ, std::string("1\0", 2)), ERROR_SUCCESS);
    RegCloseKey(leaf);
    HKEY other = CreateKey("Software\\Tree\\Other");
    ASSERT_EQ(SetBytes(other, "kept", REG_SZ, std::string("1\0", 2)), ERROR_SUCCESS);
    RegCloseKey(other);

    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Tree\\Branch"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(KeyExists("Software\\Tree\\Branch\\Leaf"));
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Tree\\Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Tree\\Branch"), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists("Software\\Tree\\Branch"));
    EXPECT_FALSE(KeyExists("Software\\Tree\\Branch\\Leaf"));
    EXPECT_TRUE(KeyExists("Software\\Tree\\Other"));
    EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Tree\\Branch"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(qv::test::ReadFile(qv::registry::StorePath()).find("Branch"), std::string::npos);

    // With no subkey, DeleteTree empties the key and keeps it.
    HKEY tree = CreateKey("Software\\Tree");
    ASSERT_EQ(SetBytes(tree, "gone", REG_SZ, std::string("1\0", 2)), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeA(tree, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(KeyExists("Software\\Tree"));
    EXPECT_EQ(SubKeyNames(tree), std::vector<std::string>{});
    EXPECT_EQ(ValueNames(tree), std::vector<std::string>{});
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Tree"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(HKEY_LOCAL_MACHINE, "nothing"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(tree);
}

TEST(RegistryApi, ReadOnlyHandleRefusesEveryChange)
{
    HKEY writer = CreateKey("Software\\ReadOnly\\Existing");
    ASSERT_EQ(SetBytes(writer, "v", REG_SZ, std::string("1\0", 2)), ERROR_SUCCESS);
    RegCloseKey(writer);
    const std::string before = qv::test::ReadFile(qv::registry::StorePath());

    HKEY reader = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\ReadOnly", 0, KEY_READ, &reader), ERROR_SUCCESS);
    HKEY sub = nullptr;
    EXPECT_EQ(SetBytes(reader, "v", REG_SZ, std::string("2\0", 2)), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(reader, "v"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExA(reader, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(sub, nullptr);
    EXPECT_EQ(RegDeleteKeyA(reader, "Existing"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeA(reader, "Existing"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeA(reader, nullptr), ERROR_ACCESS_DENIED);
    // Opening an existing subkey through it is no change.
    EXPECT_EQ(RegCreateKeyExA(reader, "Existing", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(QueryBytes(sub, "v"), std::string("1\0", 2));
    EXPECT_EQ(qv::test::ReadFile(qv::registry::StorePath()), before);
    RegCloseKey(sub);
    RegCloseKey(reader);
}

TEST(RegistryApi, HandleOfADeletedKeyAnswersKeyDeleted)
{
    HKEY key = CreateKey("Software\\Doomed");
    HKEY child = CreateKey("Software\\Doomed\\Child");
    HKEY sibling = CreateKey("Software\\DoomedNot");
    ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Doomed"), ERROR_SUCCESS);

    DWORD size = 0;
    char name[32];
    DWORD nameSize = sizeof name;
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(SetBytes(child, "v", REG_SZ, std::string("1\0", 2)), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(SetBytes(sibling, "v", REG_SZ, std::string("1\0", 2)), ERROR_SUCCESS);

    // A new key of the same name is another key: the old handle stays dead.
    HKEY again = CreateKey("Software\\Doomed");
    EXPECT_EQ(SetBytes(key, "v", REG_SZ, std::string("1\0", 2)), ERROR_KEY_DELETED);
    EXPECT_EQ(SetBytes(again, "v", REG_SZ, std::string("1\0", 2)), ERROR_SUCCESS);

    // A key deleted by another process is missed at its path.
    const std::string text = qv::test::ReadFile(qv::registry::StorePath());
    const std::string section = "[HKEY_LOCAL_MACHINE\\Software\\DoomedNot]\n\"v\"=\"1\"\n\n";
    ASSERT_NE(text.find(section), std::string::npos);
    std::string edited = text;
    edited.erase(edited.find(section), section.size());
    qv::test::WriteFile(qv::registry::StorePath(), edited);
    EXPECT_EQ(RegQueryValueExA(sibling, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);

    for (HKEY k : {key, child, sibling, again})
        EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

TEST(RegistryApi, ClosedAndForeignHandlesAreInvalid)
{
    HKEY key = CreateKey("Software\\Handles");
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExA(nullptr, "v", 0, REG_SZ, nullptr, 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS); // a root stays usable
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Handles", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    // Names the store file cannot hold are refused.
    EXPECT_EQ(SetBytes(HKEY_LOCAL_MACHINE, "two\nlines", REG_SZ, ""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "a\nb", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST(RegistryApi, OpenPathAndExportTextUseFullPaths)
{
    HKEY key = CreateKey("Software\\PathTest\\Quorvex");
    ASSERT_EQ(SetBytes(key, "Install Directory", REG_SZ, std::string("/opt/q\0", 7)), ERROR_SUCCESS);
    HKEY opened = nullptr;
    ASSERT_EQ(qv::registry::OpenPath("HKEY_LOCAL_MACHINE\\software\\pathtest\\quorvex", KEY_READ, &opened), ERROR_SUCCESS);
    EXPECT_EQ(QueryBytes(opened, "Install Directory"), std::string("/opt/q\0", 7));
    EXPECT_EQ(SetBytes(opened, "x", REG_SZ, ""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(qv::registry::OpenPath("HKEY_NOWHERE\\Software", KEY_READ, &opened), ERROR_INVALID_PARAMETER);

    std::string text;
    ASSERT_EQ(qv::registry::ExportText("HKLM\\SOFTWARE\\PATHTEST", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, "REGEDIT4\n\n"
                    "[HKEY_LOCAL_MACHINE\\Software\\PathTest]\n\n"
                    "[HKEY_LOCAL_MACHINE\\Software\\PathTest\\Quorvex]\n"
                    "\"Install Directory\"=\"/opt/q\"\n\n");
    EXPECT_EQ(qv::registry::ExportText("HKEY_LOCAL_MACHINE\\Software\\Missing", &text), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(qv::registry::ExportText("", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, qv::test::ReadFile(qv::registry::StorePath()));
    RegCloseKey(opened);
    RegCloseKey(key);
}

TEST(RegistryApi, StoreFileAndItsFolderAreForTheOwnerOnly)
{
    const std::string folder = qv::test::TestDir() + "/made/here";
    setenv("QUORVEX_REGISTRY", (folder + "/settings.reg").c_str(), 1);
    ASSERT_EQ(qv::registry::StorePath(), folder + "/settings.reg");
    HKEY key = CreateKey("Software\\Secret");
    ASSERT_EQ(SetBytes(key, "Password", REG_BINARY, "\x9e\x9d\x9c"), ERROR_SUCCESS);
    struct stat st;
    ASSERT_EQ(stat((folder + "/settings.reg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(stat((folder + "/settings.reg.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    RegCloseKey(key);
}

TEST(RegistryApi, ThreadsMayCallAtOnce)
{
    constexpr int kThreads = 4, kWrites = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            HKEY key = CreateKey("Software\\Threads\\T" + std::to_string(t));
            for (int i = 0; i < kWrites; ++i) {
                const std::string name = std::string("v").append(std::to_string(i));
                EXPECT_EQ(SetBytes(key, name.c_str(), REG_DWORD, std::string(4, static_cast<char>(i))), ERROR_SUCCESS);
                EXPECT_EQ(QueryBytes(key, name.c_str()), std::string(4, static_cast<char>(i)));
            }
            RegCloseKey(key);
        });
    }
    for (auto& t : threads)
        t.join();
    ReloadStore();
    for (int t = 0; t < kThreads; ++t) {
        HKEY key = CreateKey("Software\\Threads\\T" + std::to_string(t));
        EXPECT_EQ(ValueNames(key).size(), static_cast<std::size_t>(kWrites));
        RegCloseKey(key);
    }
}
