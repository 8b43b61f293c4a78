// The service object: GUID text, one object for every activation of its class, the cancel,
// suspend and resume fan-outs through the host's hooks, the guarded running plug-in, results
// without a component manager, message boxes and the log.

#include "ServiceObjectFakes.h"
#include "mailstore/CServerEnumerator.h"
#include "host/CUtility.h"
#include "host/CUtilityFactory.h"
#include "mailstore/ProductRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

class ServiceObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_utility = CUtility::CreateProcessUtility();
        ASSERT_NE(m_utility, nullptr);
    }
    void TearDown() override
    {
        if (m_utility)
            m_utility->SetHostServices(nullptr);
        CUtility::DestroyProcessUtility();
        qv::resources::SetMessageBoxLogger({});
    }

    CUtility* m_utility = nullptr;
};

struct FormatCase {
    const char* label;
    GUID guid;
    int size;
    HRESULT result;
    const char* text;
};

TEST_F(ServiceObjectTest, FormatGuidWritesTheBareUpperCaseForm)
{
    const GUID small{0x0000000a, 0x000b, 0x00c0, {0x00, 0x01, 0xab, 0xcd, 0xef, 0x00, 0x10, 0xfe}};
    const FormatCase cases[] = {
        {"size 50", CLSID_Utility, 50, S_OK, "927800F9-7B55-45D2-BC34-DB1DD57D33B2"},
        {"size 37, just enough", CLSID_Utility, 37, S_OK, "927800F9-7B55-45D2-BC34-DB1DD57D33B2"},
        {"leading zeros, lower-case input", small, 40, S_OK, "0000000A-000B-00C0-0001-ABCDEF0010FE"},
        {"size 36", CLSID_Utility, 36, E_OUTOFMEMORY, ""},
        {"size 1", CLSID_Utility, 1, E_OUTOFMEMORY, ""},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<char> buffer(64, 'x');
        EXPECT_EQ(m_utility->FormatGuid(c.guid, buffer.data(), c.size), c.result);
        EXPECT_STREQ(buffer.data(), c.text);
        if (c.result == S_OK) {
            for (int i = 36; i < c.size; ++i)
                ASSERT_EQ(buffer[i], '\0') << "byte " << i;
        }
        EXPECT_EQ(buffer[c.size], 'x') << "nothing written past the buffer";
    }
    char untouched = 'x';
    EXPECT_EQ(m_utility->FormatGuid(CLSID_Utility, &untouched, 0), E_OUTOFMEMORY);
    EXPECT_EQ(untouched, 'x');
    EXPECT_EQ(m_utility->FormatGuid(CLSID_Utility, nullptr, 50), S_OK);
}

TEST_F(ServiceObjectTest, FormattedGuidInBracesParsesBack)
{
    for (const GUID& guid : {CLSID_Utility, IID_IUtility, CLSID_PopFetcher, IID_IPloverPull}) {
        char text[50];
        ASSERT_EQ(m_utility->FormatGuid(guid, text, sizeof text), S_OK);
        GUID parsed{};
        ASSERT_TRUE(CServerEnumerator::ParseGuid(("{" + std::string(text) + "}").c_str(), &parsed));
        EXPECT_EQ(parsed, guid);
    }
}

TEST_F(ServiceObjectTest, EveryActivationOfItsClassGivesTheOneObject)
{
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_Utility, static_cast<IUtility*>(m_utility), CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    IUtility* first = nullptr;
    IUtility* second = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Utility, nullptr, CLSCTX_INPROC_SERVER, IID_IUtility,
                               reinterpret_cast<void**>(&first)),
              S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_Utility, nullptr, CLSCTX_INPROC_SERVER, IID_IUtility,
                               reinterpret_cast<void**>(&second)),
              S_OK);
    EXPECT_EQ(first, static_cast<IUtility*>(m_utility));
    EXPECT_EQ(second, first);

    IUnknown* outer = first;
    IUnknown* refused = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(CoCreateInstance(CLSID_Utility, outer, CLSCTX_INPROC_SERVER, IID_IUtility,
                               reinterpret_cast<void**>(&refused)),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(refused, nullptr);

    // Each activation gave its caller a reference of its own.
    EXPECT_EQ(second->Release(), 3u); // the process, the registration, first
    EXPECT_EQ(first->Release(), 2u);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST(ServiceObjectFactory, MakesTheProcessObjectWhenThereIsNone)
{
    ASSERT_EQ(CUtility::GetProcessUtility(), nullptr);
    auto* factory = new CUtilityFactory;
    IUtility* made = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUtility, reinterpret_cast<void**>(&made)), S_OK);
    EXPECT_EQ(made, static_cast<IUtility*>(CUtility::GetProcessUtility()));

    void* none = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IComponent, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(factory->QueryInterface(IID_IUtility, &none), E_NOINTERFACE);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(factory->Release(), 0u);

    made->Release();
    CUtility::DestroyProcessUtility();
    EXPECT_EQ(CUtility::GetProcessUtility(), nullptr);
}

TEST_F(ServiceObjectTest, CancelAllTwiceCancelsOnceUntilTheNextResume)
{
    FakeHost host;
    FakePlugin plugin;
    m_utility->SetHostServices(&host);
    m_utility->SetRunningPlugin(&plugin);

    EXPECT_EQ(m_utility->CancelAll(), S_OK);
    EXPECT_EQ(m_utility->CancelAll(), S_OK);
    EXPECT_EQ(host.cancels, 1);
    EXPECT_EQ(plugin.cancels, 1);
    m_utility->SuspendAll(); // already stopped: nothing
    EXPECT_EQ(host.suspends, 0);

    // The next transaction's resume reaches the components and re-arms the cancel.
    m_utility->ResumeAll();
    m_utility->ResumeAll();
    EXPECT_EQ(host.resumes, 1);
    EXPECT_EQ(plugin.resumes, 1);
    EXPECT_EQ(m_utility->CancelAll(), S_OK);
    EXPECT_EQ(host.cancels, 2);

    m_utility->ResumeAll();
    m_utility->SuspendAll();
    m_utility->SuspendAll();
    EXPECT_EQ(host.suspends, 1);
    EXPECT_EQ(plugin.suspends, 1);

    m_utility->ClearRunningPlugin();
}

TEST_F(ServiceObjectTest, RunningPluginIsHeldWhileSetAndLeftAloneAfterClear)
{
    FakeHost host;
    FakePlugin plugin;
    m_utility->SetHostServices(&host);
    m_utility->SetRunningPlugin(&plugin);
    EXPECT_EQ(plugin.refs, 2u);
    m_utility->ClearRunningPlugin();
    EXPECT_EQ(plugin.refs, 1u);

    EXPECT_EQ(m_utility->CancelAll(), S_OK);
    EXPECT_EQ(plugin.cancels, 0);
    EXPECT_EQ(host.cancels, 1);
}

// The transaction thread sets a plug-in, clears it and shuts it down, plug-in after plug-in,
// while the UI thread cancels and resumes. No cancel may reach a plug-in that is being shut
// down or has been.
TEST_F(ServiceObjectTest, CancelNeverReachesAReleasedPlugin)
{
    FakeHost host;
    m_utility->SetHostServices(&host);
    FakePlugin::callsAfterShutdown = 0;
    std::vector<std::unique_ptr<FakePlugin>> plugins;
    for (int i = 0; i < 2000; ++i)
        plugins.push_back(std::make_unique<FakePlugin>());
    std::atomic<bool> done{false};

    std::thread transactions([&] {
        for (auto& plugin : plugins) {
            m_utility->SetRunningPlugin(plugin.get());
            std::this_thread::yield();
            // The first one waits for a cancel, so that cancels reach running plug-ins however
            // the threads are scheduled.
            while (&plugin == &plugins.front() && plugin->cancels == 0)
                std::this_thread::yield();
            m_utility->ClearRunningPlugin();
            plugin->Shutdown();
            plugin->Release();
        }
        done = true;
    });
    while (!done) {
        m_utility->CancelAll();
        m_utility->ResumeAll();
    }
    transactions.join();
    EXPECT_EQ(FakePlugin::callsAfterShutdown, 0);
    int cancelled = 0;
    for (auto& plugin : plugins) {
        EXPECT_EQ(plugin->refs, 0u);
        cancelled += plugin->cancels;
    }
    EXPECT_GT(cancelled, 0);
}

TEST_F(ServiceObjectTest, WithoutComponentManager)
{
    EXPECT_EQ(m_utility->SetStatus("Checking for new messages..."), E_UNEXPECTED);
    EXPECT_EQ(m_utility->CancelAll(), E_UNEXPECTED);
    EXPECT_EQ(m_utility->CheckMailNow(), E_UNEXPECTED);
    int running = 7;
    EXPECT_EQ(m_utility->IsTransactionRunning(&running), E_UNEXPECTED);
    EXPECT_EQ(running, 7);
    EXPECT_EQ(m_utility->GetMainWindow(), nullptr);
    EXPECT_EQ(m_utility->GetPullSchedule(), nullptr);
    EXPECT_EQ(m_utility->GetPullFailed(), 0);
    m_utility->ClearPullFailed();
    EXPECT_EQ(m_utility->Close(TRUE), 0);
    EXPECT_EQ(m_utility->CreateGreetingMessage(), FALSE);
    m_utility->SuspendAll();
    m_utility->ResumeAll();

    // A cancel made while there was no manager did not count: the first one with it does.
    FakeHost host;
    m_utility->SetHostServices(&host);
    EXPECT_EQ(m_utility->CancelAll(), S_OK);
    EXPECT_EQ(host.cancels, 1);
}

TEST_F(ServiceObjectTest, HookedOperationsReachTheHost)
{
    FakeHost host;
    m_utility->SetHostServices(&host);
    host.statusResult = E_FAIL;
    EXPECT_EQ(m_utility->SetStatus("Processing new messages..."), E_FAIL);
    EXPECT_EQ(host.lastStatus, "Processing new messages...");
    EXPECT_EQ(m_utility->CheckMailNow(), S_OK);
    EXPECT_EQ(host.checks, 1);
    EXPECT_EQ(m_utility->Close(FALSE), 42);
    EXPECT_EQ(host.lastConfirm, FALSE);
    EXPECT_EQ(m_utility->GetMainWindow(), host.window);
    EXPECT_EQ(m_utility->CreateGreetingMessage(), TRUE);

    int running = -1;
    EXPECT_EQ(m_utility->IsTransactionRunning(nullptr), E_UNEXPECTED);
    EXPECT_EQ(m_utility->IsTransactionRunning(&running), S_OK);
    EXPECT_EQ(running, 0);
    host.transactions = 2;
    EXPECT_EQ(m_utility->IsTransactionRunning(&running), S_OK);
    EXPECT_EQ(running, 1);

    host.pullFailed = 1;
    EXPECT_EQ(m_utility->GetPullFailed(), 1);
    m_utility->ClearPullFailed();
    EXPECT_EQ(m_utility->GetPullFailed(), 0);
}

TEST_F(ServiceObjectTest, CheckResultShowsSystemTextForEveryNonZeroResult)
{
    std::vector<std::pair<std::string, std::string>> boxes;
    qv::resources::SetMessageBoxLogger(
        [&](const std::string& caption, const std::string& text) { boxes.emplace_back(caption, text); });

    EXPECT_EQ(m_utility->CheckResult(S_OK), TRUE);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(m_utility->CheckResult(REGDB_E_CLASSNOTREG), FALSE);
    EXPECT_EQ(m_utility->CheckResult(S_FALSE), TRUE);
    EXPECT_EQ(m_utility->CheckResult(HRESULT_FROM_WIN32(ERROR_CANCELLED)), FALSE);
    EXPECT_EQ(m_utility->CheckResult(static_cast<HRESULT>(0x8FFF1234u)), FALSE);
    ASSERT_EQ(boxes.size(), 4u);
    for (const auto& box : boxes)
        EXPECT_EQ(box.first, "Quorvex COM Error");
    EXPECT_EQ(boxes[0].second, "The class is not registered.");
    EXPECT_EQ(boxes[2].second, "The operation was cancelled by the user.");
    EXPECT_EQ(boxes[3].second, ""); // no text for this number
}

TEST_F(ServiceObjectTest, SimpleAnswers)
{
    EXPECT_EQ(m_utility->GetUserID(), 1);
    EXPECT_NE(m_utility->GetDialupMgr(), nullptr);
    EXPECT_EQ(m_utility->GetDialupMgr(), m_utility->GetDialupMgr());
    EXPECT_EQ(m_utility->GetUnreadCount(), 0);

    void* object = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(m_utility->QueryInterface(IID_IComponent, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(m_utility->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(factory->Release(), 0u);
}

TEST_F(ServiceObjectTest, LogWritesToTheSharedLog)
{
    std::string folder = qv::test::MakeTempDir("install");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, qv::kProductKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Install Directory", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                             static_cast<DWORD>(folder.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // The log writer reads its folder when it is made: a fresh service object.
    CUtility::DestroyProcessUtility();
    m_utility = CUtility::CreateProcessUtility();

    EXPECT_EQ(m_utility->Log(3, "PopFetcher", "Server did not answer"), S_OK);
    std::string log = qv::test::ReadFile(folder + "/Quorvex log.txt");
    EXPECT_NE(log.find("Warning"), std::string::npos) << log;
    EXPECT_NE(log.find("PopFetcher\tServer did not answer\n"), std::string::npos) << log;
}

} // namespace
