// The account store against the test's own registry store: what it loads, and that a save
// writes what changed in the record layout, moves and drops accounts and empty server keys, and
// leaves the services' own values alone.

#include "console/ConsoleHost.h"
#include "console/accounts/CServiceMap.h"
#include "console/accounts/tests/AccountTestSupport.h"
#include "console/tests/ConsoleTestSupport.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

using namespace qv::console;
using namespace qv::console::test;

namespace {

const std::string kServers = kServersKey;

class ServiceMapTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Services");
        AddService("Kestrel", "www.kestrelmail.example", 7);
        AddService("POP3");
        AddAccount("POP3", "mail.example.org", "alice", "Secret-1", true);
        AddAccount("POP3", "mail.example.org", "bob", "pw2", false, 3, 5);
        AddAccount("POP3", "pop.other.example", "carol", "c", true);
        AddAccount("Kestrel", "www.kestrelmail.example", "dave", "d-pass", true);
    }

    static const CAccountEntry* Find(CServiceMap& store, const char* service, const char* account)
    {
        CServiceEntry* entry = store.FindService(service);
        if (!entry)
            return nullptr;
        for (const CAccountEntry& a : entry->accounts) {
            if (std::string(a.record.GetName()) == account)
                return &a;
        }
        return nullptr;
    }
};

TEST_F(ServiceMapTest, LoadsServicesAndAccountsInKeyOrder)
{
    CServiceMap store;
    store.Load();
    ASSERT_EQ(store.Services().size(), 2u);
    EXPECT_EQ(store.Services()[0].name, "Kestrel");
    EXPECT_EQ(store.Services()[0].url, "www.kestrelmail.example");
    EXPECT_EQ(store.Services()[0].properties, 7u);
    EXPECT_EQ(store.Pop3Index(), 1);
    const auto& pop3 = store.Services()[1].accounts;
    ASSERT_EQ(pop3.size(), 3u);
    EXPECT_EQ(pop3[0].serverName, "mail.example.org");
    EXPECT_STREQ(pop3[0].record.GetName(), "alice");
    EXPECT_STREQ(pop3[0].record.GetPassword(), "Secret-1");
    EXPECT_TRUE(pop3[0].record.IsEnabled());
    EXPECT_STREQ(pop3[1].record.GetName(), "bob");
    EXPECT_TRUE(pop3[1].record.IsFailed());
    EXPECT_EQ(pop3[2].serverName, "pop.other.example");
    EXPECT_FALSE(store.HasChanges());
    EXPECT_TRUE(KeyExists("Software\\Zantor\\Quorvex\\Services\\Applications"));
}

TEST_F(ServiceMapTest, LoadSkipsValuesThatAreNoRecordAndFindsPop3IgnoringCase)
{
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, (kServers + "\\POP3").c_str());
    AddService("pop3");
    AddAccount("pop3", "mail.example.org", "alice", "x", true);
    ImportRegistry("[HKEY_LOCAL_MACHINE\\" + kServers + "\\pop3\\mail.example.org]\n\"broken\"=hex:\n");
    CServiceMap store;
    store.Load();
    ASSERT_EQ(store.Pop3Index(), 1);
    ASSERT_EQ(store.Services()[1].accounts.size(), 1u);
    EXPECT_STREQ(store.Services()[1].accounts[0].record.GetName(), "alice");
}

TEST_F(ServiceMapTest, MissingServersKeyGivesAnEmptyStore)
{
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kServers.c_str());
    CServiceMap store;
    store.Load();
    EXPECT_TRUE(store.Services().empty());
    EXPECT_EQ(store.Pop3Index(), -1);
    EXPECT_EQ(store.FindService("POP3"), nullptr);
}

TEST_F(ServiceMapTest, SaveStampsLastModAndLeavesUnchangedRecordsAsTheyAre)
{
    CServiceMap store;
    store.Load();
    ASSERT_EQ(store.Save(), ERROR_SUCCESS);
    // As they were, failure fields included.
    EXPECT_EQ(RawAccount("POP3", "mail.example.org", "alice"), ExpectedBytes("Secret-1", true));
    EXPECT_EQ(RawAccount("POP3", "mail.example.org", "bob"), ExpectedBytes("pw2", false, 3, 5));
    EXPECT_EQ(RawAccount("Kestrel", "www.kestrelmail.example", "dave"), ExpectedBytes("d-pass", true));

    HKEY servers = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServers.c_str(), 0, KEY_READ, &servers), ERROR_SUCCESS);
    BYTE stamp[16] = {};
    DWORD size = sizeof stamp, type = REG_NONE;
    EXPECT_EQ(RegQueryValueExA(servers, "LastMod", nullptr, &type, stamp, &size), ERROR_SUCCESS);
    RegCloseKey(servers);
    EXPECT_EQ(type, DWORD{REG_BINARY});
    ASSERT_EQ(size, 8u);
    std::uint64_t ticks = 0;
    for (int i = 7; i >= 0; --i)
        ticks = (ticks << 8) | stamp[i];
    // A FILETIME of this century: after 2020-01-01 (132223104000000000).
    EXPECT_GT(ticks, 132223104000000000ULL);

    // The service keys' own values stay.
    EXPECT_NE(ServersText().find("\"URL\"=\"www.kestrelmail.example\""), std::string::npos);
    EXPECT_NE(ServersText().find("\"Class\""), std::string::npos);
}

TEST_F(ServiceMapTest, SaveMovesAnEditedServerAndDropsDeletedAccounts)
{
    CServiceMap store;
    store.Load();
    auto& pop3 = store.FindService("POP3")->accounts;
    pop3[2].serverName = "pop.renamed.example";      // carol moves
    pop3.erase(pop3.begin() + 1);                     // bob goes
    pop3[0].record.SetEnabled(0);                     // alice disabled
    EXPECT_TRUE(store.HasChanges());
    ASSERT_EQ(store.Save(), ERROR_SUCCESS);

    EXPECT_FALSE(KeyExists(kServers + "\\POP3\\pop.other.example"));
    EXPECT_EQ(RawAccount("POP3", "pop.renamed.example", "carol"), ExpectedBytes("c", true));
    EXPECT_TRUE(RawAccount("POP3", "mail.example.org", "bob").empty());
    EXPECT_EQ(RawAccount("POP3", "mail.example.org", "alice"), ExpectedBytes("Secret-1", false));

    CServiceMap reloaded;
    reloaded.Load();
    EXPECT_EQ(reloaded.FindService("pop3")->accounts.size(), 2u);
}

TEST_F(ServiceMapTest, ChangesAreTrackedUntilCommitted)
{
    CServiceMap store;
    store.Load();
    CAccountEntry& alice = store.FindService("POP3")->accounts[0];
    alice.serverName = "MAIL.EXAMPLE.ORG"; // the server name ignores case
    EXPECT_FALSE(store.HasChanges());
    alice.record.SetPassword("secret-1"); // the password does not
    EXPECT_TRUE(store.HasChanges());
    store.CommitAll();
    EXPECT_FALSE(store.HasChanges());
    alice.record.SetEnabled(0);
    EXPECT_TRUE(store.HasChanges());
    store.Reload();
    EXPECT_FALSE(store.HasChanges());
    EXPECT_TRUE(Find(store, "POP3", "alice")->record.IsEnabled());
}

TEST_F(ServiceMapTest, AnAccountThatCannotBeStoredIsReportedAndTheOthersAreWritten)
{
    FakeUtility host;
    SetHost(&host);
    CServiceMap store;
    store.Load();
    auto& pop3 = store.FindService("POP3")->accounts;
    // The layout keeps at most 255 bytes of password.
    pop3[1].record.SetPassword(std::string(256, 'p').c_str());
    EXPECT_EQ(store.Save(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RawAccount("POP3", "mail.example.org", "alice"), ExpectedBytes("Secret-1", true));
    EXPECT_EQ(RawAccount("POP3", "pop.other.example", "carol"), ExpectedBytes("c", true));
    SetHost(nullptr);
    // The warning names the account, never its password.
    EXPECT_TRUE(host.Logged("bob"));
    EXPECT_FALSE(host.Logged("pppp"));
}

} // namespace
