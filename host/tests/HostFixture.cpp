#include "HostFixture.h"

#include "HostTestSupport.h"
#include "platform/testsupport/TestSupport.h"

namespace hosttest {

void HostFixture::SetUp()
{
    QV_START_TEST_DATABASE(m_db);
    m_install = qv::test::UseNewInstallFolder();
    qv::test::SetMachineBinary("Software\\Zantor\\Quorvex", "VerboseLog", std::string(1, '\1'));
    RegisterStandIns();
    m_utility = CUtility::CreateProcessUtility();
    ASSERT_NE(m_utility, nullptr);
    m_conn = std::make_unique<CDBConnection>();
}

void HostFixture::TearDown()
{
    StopHost();
    m_conn.reset();
    CUtility::DestroyProcessUtility();
    m_db.Stop();
}

void HostFixture::MakeManager(DWORD shutdownWaitMs)
{
    CComponentManager::Options options;
    options.shutdownWaitMs = shutdownWaitMs;
    options.boxTimeoutMs = 1000;
    options.upgradeLimitMs = kUpgradeLimitMs;
    m_manager = std::make_unique<CComponentManager>(nullptr, m_utility, options);
}

void HostFixture::StartHost()
{
    MakeManager();
    ASSERT_TRUE(m_manager->LoadComponents());
}

void HostFixture::StopHost()
{
    if (!m_manager)
        return;
    EXPECT_TRUE(m_manager->ShutdownComponents());
    m_manager.reset();
}

long HostFixture::AddMessage(long type, long state, const std::string& name)
{
    CMsg message;
    const std::string path = m_install + "/Messages/Incoming/" + name;
    EXPECT_TRUE(message.DBCreate(1, static_cast<eMessageType>(type), path.c_str(), 0,
                                 static_cast<eMessageState>(state), m_conn.get()));
    return message.GetID();
}

long HostFixture::StateOf(long id)
{
    CMsg message(id, 1);
    return message.DBGetState(m_conn.get());
}

std::vector<long> HostFixture::Printed()
{
    std::vector<long> ids;
    for (const std::string& line : JournalStartingWith("PrintWorker print "))
        ids.push_back(std::stol(line.substr(std::string("PrintWorker print ").size())));
    return ids;
}

} // namespace hosttest
