// The PrintPlanner library as the host uses it: registered by regsvr, created through COM by
// class and by ProgID, run over mail that the MIME parser stored from the parser's fixtures,
// and stopped between messages by Suspend.

#include "interfaces/Guids.h"
#include "interfaces/IComponent.h"
#include "localpop/MessageWireForm.h"
#include "mailstore/CMsg.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"
#include "printing/ruleengine/tests/RuleEngineTestSupport.h"

#include <gtest/gtest.h>

#include <map>

#include <dlfcn.h>

namespace {

using namespace re_test;

const std::string kLibrary = qv::test::BinDir() + "/libPrintPlanner.so";

std::string ReadString(HKEY root, const std::string& key, const char* value)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return "(no key)";
    char data[512] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    const LONG rc = RegQueryValueExA(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(handle);
    return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(data) : "(no value)";
}

class RuleEngineComponent : public StoredMailTest {
protected:
    void SetUp() override
    {
        StoredMailTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        std::string output;
        ASSERT_EQ(qv::test::RunProgram({qv::test::BinDir() + "/regsvr", "-q", kLibrary}, {}, &output), 0) << output;
    }

    IRuleEngine* Create()
    {
        IRuleEngine* engine = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_RuleEngine, nullptr, CLSCTX_INPROC_SERVER, IID_IRuleEngine,
                                   reinterpret_cast<void**>(&engine)),
                  S_OK);
        return engine;
    }
};

TEST_F(RuleEngineComponent, RegistersItsClassProgIdsAndProductEntry)
{
    const std::string clsid = qv::com::ToString(CLSID_RuleEngine);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid, nullptr), "Quorvex PrintPlanner");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\ProgID", nullptr), "Quorvex.PrintPlanner.1");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\VersionIndependentProgID", nullptr),
              "Quorvex.PrintPlanner");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Quorvex.PrintPlanner.1", "Class"), clsid);
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Quorvex.PrintPlanner.1", "Interface"),
              qv::com::ToString(IID_IRuleEngine));
    for (const char* progId : {"Quorvex.PrintPlanner.1", "Quorvex.PrintPlanner"}) {
        CLSID found{};
        ASSERT_EQ(CLSIDFromProgID(progId, &found), S_OK) << progId;
        EXPECT_EQ(found, CLSID_RuleEngine) << progId;
    }

    std::string output;
    ASSERT_EQ(qv::test::RunProgram({qv::test::BinDir() + "/regsvr", "-q", "-u", kLibrary}, {}, &output), 0) << output;
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid, nullptr), "(no key)");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Quorvex.PrintPlanner.1", "Class"), "(no key)");
}

TEST_F(RuleEngineComponent, AnswersItsInterfacesAndOnlyItsClass)
{
    IRuleEngine* engine = Create();
    ASSERT_NE(engine, nullptr);
    for (const IID* iid : {&IID_IUnknown, &IID_IComponent, &IID_IRuleEngine}) {
        void* same = nullptr;
        EXPECT_EQ(engine->QueryInterface(*iid, &same), S_OK);
        EXPECT_EQ(same, static_cast<void*>(engine));
        static_cast<IUnknown*>(same)->Release();
    }
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(engine->QueryInterface(IID_IPrintWorker, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(engine->Release(), 0u);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_RuleEngine, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    void* made = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IRuleEngine, &made),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory->Release();

    void* library = dlopen(kLibrary.c_str(), RTLD_NOW);
    ASSERT_NE(library, nullptr);
    auto getClassObject = reinterpret_cast<PFN_DllGetClassObject>(dlsym(library, "DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);
    void* wrong = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject(CLSID_PrintWorker, IID_IClassFactory, &wrong), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(wrong, nullptr);
    EXPECT_EQ(dlsym(library, "DllCanUnloadNow"), nullptr);
    dlclose(library);
}

TEST_F(RuleEngineComponent, MarksTheMatchingFixtureMailAndPrefixesItsSubject)
{
    std::map<std::string, long> ids;
    for (const char* name : {"plain", "alternative", "attachment", "encoded_subject", "iso2022jp", "nested",
                             "quoted_printable", "rfc822"})
        ids[name] = StoreFixture(name);
    std::map<std::string, std::string> before;
    for (const auto& [name, id] : ids)
        before[name] = FileText(id);
    ASSERT_NO_FATAL_FAILURE(Configure(2, {{"smith", "plain message", 3}, {"", "", 3, "html caf", 3}, {"jm@example"}}));

    IRuleEngine* engine = Create();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->Startup(&m_host), 0);
    EXPECT_EQ(engine->Run(), S_OK);
    EXPECT_EQ(engine->Shutdown(), S_OK);
    engine->Release();
    EXPECT_EQ(m_host.CountLogged(2, "Initializing the rule engine"), 1);

    const std::map<std::string, std::string> subjects = {
        {"plain", "Subject: PRN: A plain message whose subject is long enough that the generator folds\r\n"
                  " it over two lines\r\n"},
        {"alternative", "Subject: PRN: Alternative\r\n"},
        {"encoded_subject", "Subject: PRN: \r\n =?iso-8859-1?q?=C4rger_"},
    };
    for (const auto& [name, id] : ids) {
        const std::string after = FileText(id);
        const auto subject = subjects.find(name);
        if (subject == subjects.end()) {
            EXPECT_EQ(State(id), eStateParsed) << name;
            EXPECT_EQ(after, before[name]) << name;
            continue;
        }
        EXPECT_EQ(State(id), eStateToPrint) << name;
        EXPECT_NE(after.find("\r\n" + subject->second), std::string::npos) << name << ":\n" << after;
        // Only the prefix came in, and the local POP3 server sends the file as it is.
        EXPECT_EQ(after.size(), before[name].size() + 5) << name;
        EXPECT_EQ(qv::popdepot::WireForm(after), after) << name;
    }
}

TEST_F(RuleEngineComponent, SuspendStopsTheRunAfterTheCurrentMessage)
{
    std::vector<long> ids;
    for (const char* name : {"plain", "alternative", "attachment"})
        ids.push_back(StoreFixture(name));
    ASSERT_NO_FATAL_FAILURE(Configure(1, {}));
    IRuleEngine* engine = Create();
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->Startup(&m_host), 0);
    m_host.onStatus = [engine](const std::string& status) {
        if (status == "Processing message 1 of 3.")
            engine->Suspend();
    };
    EXPECT_EQ(engine->Run(), S_OK);
    EXPECT_EQ(State(ids[0]), eStateToPrint);
    EXPECT_EQ(State(ids[1]), eStateParsed);
    EXPECT_EQ(State(ids[2]), eStateParsed);

    m_host.onStatus = nullptr;
    EXPECT_EQ(engine->Run(), S_OK) << "still suspended: nothing is examined";
    EXPECT_EQ(State(ids[1]), eStateParsed);
    EXPECT_EQ(engine->Resume(), S_OK);
    EXPECT_EQ(engine->Run(), S_OK);
    EXPECT_EQ(State(ids[1]), eStateToPrint);
    EXPECT_EQ(State(ids[2]), eStateToPrint);
    EXPECT_EQ(engine->Shutdown(), S_OK);
    engine->Release();
}

} // namespace
