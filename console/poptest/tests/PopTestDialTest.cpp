// The connection test over a dial-up connection: the dial-up manager over the stand-in Remote
// Access library (its script says how each dial goes and records every dial and hang-up).

#include "console/ConsoleIcons.h"
#include "console/accounts/tests/AccountTestSupport.h"
#include "console/poptest/CPopTestPage.h"
#include "console/poptest/CStatusLight.h"
#include "console/poptest/tests/PopTestSupport.h"
#include "console/tests/ConsoleTestSupport.h"
#include "diallink/CDialupMgr.h"
#include "interfaces/tests/NullUtility.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/tests/ScriptedPopPeer.h"
#include "popfetch/tests/TestSettings.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace qv::console;
using namespace qv::console::test;

namespace {

constexpr const char* kDunKey = "Software\\Zantor\\Quorvex\\DUN";
constexpr UINT N = kIconLightNotYet, P = kIconLightPassed, F = kIconLightFailed;

void SetDun(const char* name, DWORD type, const std::string& bytes)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
}

void SetDunDword(const char* name, DWORD value)
{
    SetDun(name, REG_DWORD, std::string(reinterpret_cast<const char*>(&value), sizeof value));
}

// The host's service object with a dial-up manager, found as CLSID_Utility.
class DialHost final : public qv::test::NullUtility {
public:
    explicit DialHost(CDialupMgr* mgr) : m_mgr(mgr) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        *object = riid == IID_IUnknown || riid == IID_IUtility ? static_cast<IUtility*>(this) : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    CDialupMgr* GetDialupMgr() override { return m_mgr; }

private:
    CDialupMgr* m_mgr;
};

class PopTestDialTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Services");
        SetWizardMode(true);
        qv::test::SetProductString("HostsFile", qv::test::TestDir() + "/hosts");
        RegisterPop3Service(kTestDepotClass);
        AddAccount("POP3", "127.0.0.1", "alice", "secret", true);
        SetDunDword("RedialSeconds", 0);
        SetDunDword("RedialAttempts", 1);
    }
    void TearDown() override
    {
        m_registration.reset();
        m_host.reset();
        m_mgr.reset();
    }

    void StartDialup(const std::vector<std::string>& script, bool useDialup)
    {
        m_script = qv::test::MakeTempDir("ras") + "/script";
        std::string text;
        for (const std::string& line : script)
            text += line + "\n";
        qv::test::WriteFile(m_script, text);
        setenv("QUORVEX_RAS_SCRIPT", m_script.c_str(), 1);
        SetDun("RasLibrary", REG_SZ, std::string(QV_SCRIPTED_RAS) + '\0');
        m_mgr = std::make_unique<CDialupMgr>();
        ASSERT_TRUE(m_mgr->IsInstalled());
        ASSERT_EQ(m_mgr->put_ChosenProfile("Office", "dial-pw"), 1);
        ASSERT_EQ(m_mgr->put_UseDunFlag(useDialup ? 1 : 0), 1);
        m_host = std::make_unique<DialHost>(m_mgr.get());
        m_registration = std::make_unique<UtilityRegistration>(m_host.get());
    }

    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls;
        std::istringstream in(qv::test::ReadFile(m_script + ".calls"));
        for (std::string line; std::getline(in, line);)
            calls.push_back(line);
        return calls;
    }

    std::vector<UINT> RunPage()
    {
        CPopTestPage page;
        page.SetFrame(&frame);
        page.OnSetActive();
        EXPECT_TRUE(RunTest(page));
        std::vector<UINT> icons;
        for (int id : {1226, 1227, 1228, 1229})
            icons.push_back(page.Light(id)->Icon());
        return icons;
    }

    qv::test::ScriptedPopPeer peer{qv::test::ScriptedPopPeer::Options{}};
    RecordingFrame frame;
    MessageBoxScript boxes;
    std::unique_ptr<CDialupMgr> m_mgr;
    std::unique_ptr<DialHost> m_host;
    std::unique_ptr<UtilityRegistration> m_registration;
    std::string m_script;
};

TEST_F(PopTestDialTest, ADialThatFailsBlamesTheModem)
{
    StartDialup({"entry Office", "password dial-pw", "dial busy busy busy busy"}, true);
    DepotClass depot(kTestDepotClass, peer.Port());
    EXPECT_EQ(RunPage(), (std::vector<UINT>{F, N, N, N}));
    EXPECT_EQ(boxes.Shown(), (std::vector<std::string>{"Connection Test Failure|Cannot connect with the modem"}));
    EXPECT_EQ(frame.pages, std::vector<int>{kPageConnection});
    EXPECT_TRUE(peer.Commands().empty());
}

TEST_F(PopTestDialTest, TheTestDialsAndHangsUpItsOwnConnection)
{
    StartDialup({"entry Office", "password dial-pw", "dial connected"}, true);
    DepotClass depot(kTestDepotClass, peer.Port());
    EXPECT_EQ(RunPage(), (std::vector<UINT>{P, P, P, P}));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"dial Office", "hangup Office"}));
}

TEST_F(PopTestDialTest, WithoutDialUpAnotherHoldOnTheConnectionStays)
{
    StartDialup({"entry Office", "password dial-pw", "dial connected"}, false);
    DepotClass depot(kTestDepotClass, peer.Port());
    ASSERT_EQ(m_mgr->Dial(0), 1); // the mail transaction's connection, say
    EXPECT_EQ(RunPage(), (std::vector<UINT>{P, P, P, P}));
    EXPECT_EQ(Calls(), std::vector<std::string>{"dial Office"}); // not hung up
    EXPECT_EQ(m_mgr->IsConnected(), 1);
    EXPECT_EQ(m_mgr->Hangup(), 1);
}

} // namespace
