// The walker over Services\Servers: which accounts it visits, in which order, what it skips,
// and writing the current record back; and GUID texts as the services' keys hold them.

#include "mailstore/CServerEnumerator.h"
#include "mailstore/ProductRegistry.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kServers = std::string(qv::kProductKeyPath) + "\\Services\\Servers";
const char* const kClassA = "{927800F9-7B55-45D2-BC34-DB1DD57D33B2}";
const char* const kInterfaceA = "{4FD180F5-A94A-481D-ADBE-1320A53F3BA3}";
const char* const kClassC = "{175592c2-EDB6-4ccd-8C2D-FD1C46FC11C2}";
const char* const kInterfaceC = "{D6268E79-EFD1-4A62-AB67-61FF4FB512D4}";

HKEY CreateKey(const std::string& path)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    return key;
}

void SetText(HKEY key, const char* name, const char* text)
{
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             static_cast<DWORD>(std::strlen(text) + 1)),
              ERROR_SUCCESS);
}

void AddService(const char* service, const char* classText, const char* interfaceText)
{
    HKEY key = CreateKey(kServers + "\\" + service);
    if (classText)
        SetText(key, "Class", classText);
    if (interfaceText)
        SetText(key, "Interface", interfaceText);
    RegCloseKey(key);
}

void AddAccount(const char* service, const char* server, const CAccountRecord& record)
{
    HKEY key = CreateKey(kServers + "\\" + service + "\\" + server);
    ASSERT_TRUE(record.Write(key));
    RegCloseKey(key);
}

void AddRawValue(const char* service, const char* server, const char* name, const std::string& bytes)
{
    HKEY key = CreateKey(kServers + "\\" + service + "\\" + server);
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Three services; the middle one has no "Interface" and must be passed over.
void MakeAccounts()
{
    AddService("Alpha", kClassA, kInterfaceA);
    AddAccount("Alpha", "mail.a.example", CAccountRecord("alice", "pw-a", 1));
    AddAccount("Alpha", "mail.a.example", CAccountRecord("bob", "pw-b", 0));
    AddService("Beta", kClassA, nullptr);
    AddAccount("Beta", "mail.b.example", CAccountRecord("carol", "pw-c", 1));
    AddService("Gamma", kClassC, kInterfaceC);
    AddRawValue("Gamma", "mail.c.example", "junk", std::string("\xFF\xFF", 2)); // version 0: skipped
    AddRawValue("Gamma", "mail.c.example", "dave", "Tpw-d");                   // the older plain layout
}

// "service/server/account" of every account one pass visits.
std::vector<std::string> Walk(bool enabledOnly)
{
    std::vector<std::string> seen;
    CServerEnumerator walker;
    while (walker.Next(enabledOnly))
        seen.push_back(std::string(walker.GetServiceName()) + "/" + walker.GetServerName() + "/" +
                       walker.GetAccountName());
    EXPECT_FALSE(walker.Next(enabledOnly)); // stays at its end
    return seen;
}

TEST(ServerEnumerator, VisitsEnabledAccountsOfServicesWithBothIdentifiers)
{
    MakeAccounts();
    EXPECT_EQ(Walk(true), (std::vector<std::string>{"Alpha/mail.a.example/alice", "Gamma/mail.c.example/dave"}));
    EXPECT_EQ(Walk(false), (std::vector<std::string>{"Alpha/mail.a.example/alice", "Alpha/mail.a.example/bob",
                                                     "Gamma/mail.c.example/dave"}));
}

TEST(ServerEnumerator, CurrentAccountDetails)
{
    MakeAccounts();
    CServerEnumerator walker;
    ASSERT_TRUE(walker.Next(false));
    ASSERT_TRUE(walker.Next(false)); // bob, disabled
    EXPECT_STREQ(walker.GetAccountName(), "bob");
    EXPECT_STREQ(walker.GetPassword(), "pw-b");
    EXPECT_FALSE(walker.IsEnabled());
    EXPECT_FALSE(walker.IsFailed());
    EXPECT_STREQ(walker.GetClassText(), kClassA);
    GUID id{};
    ASSERT_TRUE(walker.GetInterfaceID(&id));
    EXPECT_EQ(id, (GUID{0x4fd180f5, 0xa94a, 0x481d, {0xad, 0xbe, 0x13, 0x20, 0xa5, 0x3f, 0x3b, 0xa3}}));

    ASSERT_TRUE(walker.Next(false)); // dave, of the lower-case class text
    ASSERT_TRUE(walker.GetClassID(&id));
    EXPECT_EQ(id, (GUID{0x175592c2, 0xedb6, 0x4ccd, {0x8c, 0x2d, 0xfd, 0x1c, 0x46, 0xfc, 0x11, 0xc2}}));
    ASSERT_NE(walker.GetAccountRecord(), nullptr);
    EXPECT_TRUE(walker.GetAccountRecord()->IsEnabled());
}

TEST(ServerEnumerator, WithoutServersKeyNothingIsFound)
{
    CServerEnumerator walker;
    EXPECT_FALSE(walker.Next(false));
    EXPECT_STREQ(walker.GetServerName(), "");
    EXPECT_STREQ(walker.GetAccountName(), "");
    EXPECT_STREQ(walker.GetPassword(), "");
    EXPECT_EQ(walker.GetClassText(), nullptr);
    EXPECT_EQ(walker.GetAccountRecord(), nullptr);
    GUID id{};
    EXPECT_FALSE(walker.GetClassID(&id));
    EXPECT_FALSE(walker.SaveAccountRecord());
}

TEST(ServerEnumerator, SavedFailureDisablesTheAccountForTheNextPass)
{
    MakeAccounts();
    {
        CServerEnumerator walker;
        ASSERT_TRUE(walker.Next(true));
        ASSERT_STREQ(walker.GetAccountName(), "alice");
        for (int i = 0; i < 4; ++i)
            walker.GetAccountRecord()->UpdateFailure(3);
        ASSERT_TRUE(walker.IsFailed());
        walker.SetEnabled(0);
        ASSERT_TRUE(walker.SaveAccountRecord());
        // Writing the current value does not disturb the rest of the pass.
        ASSERT_TRUE(walker.Next(true));
        EXPECT_STREQ(walker.GetAccountName(), "dave");
    }
    EXPECT_EQ(Walk(true), (std::vector<std::string>{"Gamma/mail.c.example/dave"}));
    CServerEnumerator walker;
    ASSERT_TRUE(walker.Next(false));
    EXPECT_STREQ(walker.GetAccountName(), "alice");
    EXPECT_TRUE(walker.IsFailed());
    EXPECT_EQ(walker.GetAccountRecord()->GetFailure(), 3);
}

struct GuidCase {
    const char* label;
    const char* text;
    bool parses;
    GUID expected;
};

TEST(ParseGuid, Cases)
{
    const GUID utility{0x927800f9, 0x7b55, 0x45d2, {0xbc, 0x34, 0xdb, 0x1d, 0xd5, 0x7d, 0x33, 0xb2}};
    const GuidCase cases[] = {
        {"upper case", "{927800F9-7B55-45D2-BC34-DB1DD57D33B2}", true, utility},
        {"mixed case", "{927800f9-7B55-45d2-Bc34-dB1DD57d33b2}", true, utility},
        {"non-hex pair in the first field", "{92G800F9-7B55-45D2-BC34-DB1DD57D33B2}", true,
         GUID{0x920000f9, 0x7b55, 0x45d2, {0xbc, 0x34, 0xdb, 0x1d, 0xd5, 0x7d, 0x33, 0xb2}}},
        {"non-hex pair in the last field", "{927800F9-7B55-45D2-BC34-DB1DD57D3?B2}", true,
         GUID{0x927800f9, 0x7b55, 0x45d2, {0xbc, 0x34, 0xdb, 0x1d, 0xd5, 0x7d, 0x00, 0xb2}}},
        {"no closing brace", "{927800F9-7B55-45D2-BC34-DB1DD57D33B2", false, GUID_NULL},
        {"no braces", "927800F9-7B55-45D2-BC34-DB1DD57D33B2", false, GUID_NULL},
        {"brace at the wrong end", "}927800F9-7B55-45D2-BC34-DB1DD57D33B2{", false, GUID_NULL},
        {"misplaced dash", "{927800F9-7B5545-D2-BC34-DB1DD57D33B2}", false, GUID_NULL},
        {"one character too many", "{927800F9-7B55-45D2-BC34-DB1DD57D33B2}x", false, GUID_NULL},
        {"empty", "", false, GUID_NULL},
        {"null", nullptr, false, GUID_NULL},
    };
    for (const GuidCase& c : cases) {
        SCOPED_TRACE(c.label);
        GUID guid{0xdeadbeef, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
        EXPECT_EQ(CServerEnumerator::ParseGuid(c.text, &guid), c.parses);
        EXPECT_EQ(guid, c.expected);
    }
}

} // namespace
