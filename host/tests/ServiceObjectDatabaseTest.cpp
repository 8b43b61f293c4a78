// The service object's unread count and its shared connection, on a real SQLite database.

#include "host/CUtility.h"
#include "mailstore/ProductRegistry.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/CMsg.h"
#include "mailstore/DatabaseSettings.h"
#include "mailstore/tests/TestDatabase.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <cstring>

#include <dlfcn.h>

namespace {

// The SQLite driver loads and unloads the driver manager's installer library around each
// connection; keeping it mapped lets the leak checker name that library's own allocations
// (which the project's suppressions leave out) instead of reporting an unknown module.
const bool kInstallerLibraryPinned = [] { return dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE) != nullptr; }();

void StoreMessage(long userID, eMessageState state)
{
    CMsg msg;
    ASSERT_TRUE(msg.DBCreate(userID, eTypeFetched, "m.txt", 0, state, nullptr));
}

void SetDataSource(const char* name)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, qv::kProductKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, qv::db::kDataSourceValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                             static_cast<DWORD>(std::strlen(name) + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST(ServiceObjectDatabase, CountUnreadCountsTheUsersProcessedMessages)
{
    qv::test::TestDatabase db;
    QV_START_TEST_DATABASE(db);
    StoreMessage(1, eStateProcessed);
    StoreMessage(1, eStateProcessed);
    StoreMessage(1, eStateParsed);
    StoreMessage(1, eStateRetired);
    StoreMessage(2, eStateProcessed);

    CUtility* utility = CUtility::CreateProcessUtility();
    EXPECT_EQ(utility->GetUnreadCount(), 0); // nothing counted yet
    utility->CountUnread();
    EXPECT_EQ(utility->GetUnreadCount(), 2);

    // A database that cannot be reached counts as no unread message.
    db.Stop();
    SetDataSource("NoSuchQuorvexSource");
    utility->CountUnread();
    EXPECT_EQ(utility->GetUnreadCount(), 0);
    CUtility::DestroyProcessUtility();
    EXPECT_EQ(CDBEnvironment::GetRefCount(), 0);
}

// The shared connection keeps the environment it was made in until the service object goes,
// even when the Database component's start has ended before.
TEST(ServiceObjectDatabase, SharedConnectionOutlivesTheDatabaseComponentsStart)
{
    qv::test::TestDatabase db;
    QV_START_TEST_DATABASE(db);
    StoreMessage(1, eStateProcessed);

    CUtility* utility = CUtility::CreateProcessUtility();
    CDBConnection* connection = utility->GetDBConnection();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(utility->GetDBConnection(), connection);
    EXPECT_TRUE(connection->IsConnected());

    db.Stop(); // the Database component's shutdown
    EXPECT_EQ(CDBEnvironment::GetRefCount(), 1);
    CMsg msg;
    EXPECT_EQ(msg.DBGetMsgCount(1, eStateProcessed, connection), 1);

    CUtility::DestroyProcessUtility();
    EXPECT_EQ(CDBEnvironment::GetRefCount(), 0);
    EXPECT_EQ(CDBEnvironment::GetEnv(), nullptr);
}

} // namespace
