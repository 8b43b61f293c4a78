#pragma once
// A host without its window, for the tests of the component manager and the mail transaction:
// the stand-in components (StandIns.h) under the real class identifiers, a SQLite mail store
// with its data source, the process's service object and a component manager.

#include "StandIns.h"
#include "host/CComponentManager.h"
#include "host/CPullMailSchedule.h"
#include "host/CUtility.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CMsg.h"
#include "mailstore/tests/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace hosttest {

class HostFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // How long the transaction's web-upgrade check may run here.
    static constexpr DWORD kUpgradeLimitMs = 3000;

    // Makes the manager (shutdown wait: shutdownWaitMs); LoadComponents is the test's.
    void MakeManager(DWORD shutdownWaitMs = 20'000);
    // MakeManager and a successful LoadComponents.
    void StartHost();
    // Shuts down and deletes the manager (when there is one).
    void StopHost();

    // A message row of user 1; its path is "<folder>/<name>" in the installation's Incoming folder.
    long AddMessage(long type, long state, const std::string& name);
    long StateOf(long id);
    // The IDs that the stand-in PrintWorker printed, in order.
    std::vector<long> Printed();

    std::string m_install;
    qv::test::TestDatabase m_db{qv::test::Backend::Sqlite};
    CUtility* m_utility = nullptr;
    std::unique_ptr<CComponentManager> m_manager;
    std::unique_ptr<CDBConnection> m_conn;
};

} // namespace hosttest
