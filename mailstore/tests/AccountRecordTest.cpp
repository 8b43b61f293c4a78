// The stored account value: both layouts read back, the written bytes, the failure counting
// and how records compare.

#include "mailstore/CAccountRecord.h"
#include "mailstore/ProductRegistry.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

Bytes Complemented(Bytes bytes)
{
    for (BYTE& b : bytes)
        b = static_cast<BYTE>(~b);
    return bytes;
}

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

class AccountRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string path = std::string(qv::kProductKeyPath) + "\\Services\\Servers\\POP3\\mail.example.org";
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key,
                                  nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override { RegCloseKey(m_key); }

    void Store(const char* name, const Bytes& data)
    {
        ASSERT_EQ(RegSetValueExA(m_key, name, 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }
    Bytes Stored(const char* name)
    {
        Bytes data(1024);
        DWORD size = static_cast<DWORD>(data.size());
        EXPECT_EQ(RegQueryValueExA(m_key, name, nullptr, nullptr, data.data(), &size), ERROR_SUCCESS);
        data.resize(size);
        return data;
    }

    HKEY m_key = nullptr;
};

struct LayoutCase {
    const char* label;
    Bytes data;
    bool parses;
    bool enabled;
    std::string password;
    int failureStatus;
    int failureCount;
};

TEST_F(AccountRecordTest, StoredLayoutsReadBack)
{
    const LayoutCase cases[] = {
        {"old layout, 'T' enabled", Text("Tsecret"), true, true, "secret", 0, 0},
        {"old layout, 't' enabled", Text("tpw"), true, true, "pw", 0, 0},
        {"old layout, 0x01 disabled", Bytes{0x01, 'p', 'w'}, true, false, "pw", 0, 0},
        {"old layout, 'F' disabled, no password", Text("F"), true, false, "", 0, 0},
        {"new layout, complemented", Complemented({0, 2, 1, 3, 3, 'a', 'B', 'c', 4}), true, true, "aBc", 3, 4},
        {"new layout, plain", Bytes{0, 2, 0, 2, 2, 'x', 'y', 1}, true, false, "xy", 2, 1},
        {"new layout, version 1 has no count", Complemented({0, 1, 1, 0, 2, 'p', 'q'}), true, true, "pq", 0, 0},
        {"new layout, empty password", Complemented({0, 2, 1, 0, 0, 0}), true, true, "", 0, 0},
        {"version 0", Complemented({0, 0, 1, 0, 0, 0}), false, false, "", 0, 0},
        {"password longer than the value", Complemented({0, 2, 1, 0, 5, 'a', 'b', 'c'}), false, false, "", 0, 0},
        {"version 2 without its count byte", Complemented({0, 2, 1, 0, 2, 'a', 'b'}), false, false, "", 0, 0},
        {"header cut short", Complemented({0, 2, 1, 0}), false, false, "", 0, 0},
        {"empty value", Bytes{}, false, false, "", 0, 0},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.label);
        Store("alice", c.data);
        CAccountRecord record("stale", "stale", 1);
        ASSERT_EQ(record.Read(m_key, "alice"), c.parses);
        EXPECT_STREQ(record.GetName(), c.parses ? "alice" : "");
        EXPECT_EQ(record.IsEnabled(), c.enabled);
        EXPECT_EQ(record.GetPassword(), c.password);
        EXPECT_EQ(record.GetFailureStatus(), c.failureStatus);
        EXPECT_EQ(record.GetFailureCount(), c.failureCount);
    }
}

TEST_F(AccountRecordTest, LongValueIsReadWholeAndItsPasswordCut)
{
    Store("long", Text("T" + std::string(400, 'p')));
    CAccountRecord record;
    ASSERT_TRUE(record.Read(m_key, "long"));
    EXPECT_EQ(std::string(record.GetPassword()), std::string(259, 'p'));
}

TEST_F(AccountRecordTest, MissingValueOrNameFails)
{
    CAccountRecord record;
    SetLastError(0);
    EXPECT_FALSE(record.Read(m_key, "nobody"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(record.Read(m_key, ""));
    EXPECT_FALSE(record.Read(m_key, nullptr));
}

TEST_F(AccountRecordTest, WriteStoresTheComplementedLayout)
{
    CAccountRecord record("bob", "Pw1", 1);
    ASSERT_TRUE(record.Write(m_key));
    EXPECT_EQ(Stored("bob"), Complemented({0, 2, 1, 0, 3, 'P', 'w', '1', 0}));
    EXPECT_EQ(Stored("bob")[0], 0xFF);
    EXPECT_EQ(Stored("bob")[1], 0xFD);
}

TEST_F(AccountRecordTest, WriteThenReadRoundTrip)
{
    CAccountRecord written("Carol", std::string(255, 'Z').c_str(), 0);
    for (int i = 0; i < 5; ++i)
        written.UpdateFailure(4);
    ASSERT_TRUE(written.Write(m_key));

    CAccountRecord read;
    ASSERT_TRUE(read.Read(m_key, "Carol"));
    EXPECT_STREQ(read.GetName(), "Carol");
    EXPECT_EQ(std::string(read.GetPassword()), std::string(255, 'Z'));
    EXPECT_FALSE(read.IsEnabled());
    EXPECT_EQ(read.GetFailureStatus(), 4);
    EXPECT_EQ(read.GetFailureCount(), 5);
    EXPECT_TRUE(read.IsFailed());
}

TEST_F(AccountRecordTest, WriteRefusesWhatTheLayoutCannotHold)
{
    // A password of 256 bytes cannot be stored: cutting it would store another password.
    CAccountRecord tooLong("dave", std::string(256, 'x').c_str(), 1);
    SetLastError(0);
    EXPECT_FALSE(tooLong.Write(m_key));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    CAccountRecord probe;
    EXPECT_FALSE(probe.Read(m_key, "dave"));

    CAccountRecord nameless("", "pw", 1);
    EXPECT_FALSE(nameless.Write(m_key));
}

TEST_F(AccountRecordTest, WriteReportsRegistryError)
{
    HKEY readOnly = nullptr;
    std::string path = std::string(qv::kProductKeyPath) + "\\Services\\Servers\\POP3\\mail.example.org";
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    CAccountRecord record("erin", "pw", 1);
    SetLastError(0);
    EXPECT_FALSE(record.Write(readOnly));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    RegCloseKey(readOnly);
}

TEST(AccountRecordFailure, MoreThanThreeFailuresMarkTheAccountFailed)
{
    CAccountRecord record("alice", "pw", 1);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(record.UpdateFailure(3), CAccountRecord::kMaxFailures);
        EXPECT_FALSE(record.IsFailed()) << "after failure " << i;
        EXPECT_EQ(record.GetFailure(), 0);
    }
    record.UpdateFailure(3);
    EXPECT_TRUE(record.IsFailed());
    EXPECT_EQ(record.GetFailure(), 3);

    record.UpdateFailure(1); // a cancelled pull clears the failure
    EXPECT_FALSE(record.IsFailed());
    EXPECT_EQ(record.GetFailureCount(), 0);
    EXPECT_EQ(record.GetFailureStatus(), 0);
}

TEST(AccountRecordFailure, CountStopsAtItsTopInsteadOfWrapping)
{
    CAccountRecord record("alice", "pw", 1);
    for (int i = 0; i < 300; ++i)
        record.UpdateFailure(2);
    EXPECT_EQ(record.GetFailureCount(), 255);
    EXPECT_TRUE(record.IsFailed());
}

TEST(AccountRecordFailure, CancelsAndSuccessesNeverFail)
{
    CAccountRecord record("alice", "pw", 1);
    for (int i = 0; i < 6; ++i)
        record.UpdateFailure(i % 2);
    EXPECT_FALSE(record.IsFailed());
    EXPECT_EQ(record.GetFailureCount(), 0);
}

TEST(AccountRecordCompare, NamesIgnoreCasePasswordsDoNot)
{
    CAccountRecord a("Alice", "Secret", 1);
    EXPECT_TRUE(a == CAccountRecord("ALICE", "Secret", 1));
    EXPECT_TRUE(a != CAccountRecord("Alice", "secret", 1));
    EXPECT_TRUE(a != CAccountRecord("Alice", "Secret", 0));
    EXPECT_TRUE(a != CAccountRecord("Alicia", "Secret", 1));

    CAccountRecord failed = a;
    for (int i = 0; i < 4; ++i)
        failed.UpdateFailure(3);
    EXPECT_TRUE(a == failed); // the failure fields take no part

    CAccountRecord copy;
    copy = failed;
    EXPECT_TRUE(copy.IsFailed());
    EXPECT_EQ(copy.GetFailureCount(), 4);
}

TEST(AccountRecordCompare, CopyStringCutsAndEmpties)
{
    char buffer[CAccountRecord::kTextSize];
    CAccountRecord::CopyString(buffer, std::string(300, 'n').c_str());
    EXPECT_EQ(std::string(buffer), std::string(259, 'n'));
    CAccountRecord::CopyString(buffer, nullptr);
    EXPECT_STREQ(buffer, "");
}

} // namespace
