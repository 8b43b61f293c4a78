// Activation of a real component library registered with regsvr.

#include "interfaces/IPullEngine.h"
#include "platform/com/Com.h"
#include "platform/com/tests/ComTestObjects.h"
#include "platform/com/tests/TestComponentIds.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using qv::test::BinDir;
using qv::test::RunProgram;

int Regsvr(const std::vector<std::string>& args, std::string* output = nullptr)
{
    std::vector<std::string> argv{BinDir() + "/regsvr"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string ignored;
    return RunProgram(argv, {}, output ? output : &ignored);
}

std::string RealPath(const char* path)
{
    char buf[PATH_MAX];
    return realpath(path, buf) ? buf : "";
}

void SetInprocServer(REFCLSID clsid, const std::string& path)
{
    std::string key = "CLSID\\" + qv::com::ToString(clsid) + "\\InprocServer32";
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                             static_cast<DWORD>(path.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(k);
}

std::string InprocServerOf(REFCLSID clsid)
{
    std::string key = "CLSID\\" + qv::com::ToString(clsid) + "\\InprocServer32";
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return "";
    char buf[PATH_MAX] = {};
    DWORD size = sizeof buf - 1;
    RegQueryValueExA(k, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    return buf;
}

class RegisteredComponent : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        std::string output;
        ASSERT_EQ(Regsvr({QV_TEST_COMPONENT}, &output), 0) << output;
    }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(RegisteredComponent, RegistersItsOwnFullPath)
{
    EXPECT_EQ(InprocServerOf(CLSID_TestDatabase), RealPath(QV_TEST_COMPONENT));
    EXPECT_EQ(InprocServerOf(CLSID_TestFetcher), RealPath(QV_TEST_COMPONENT));
}

TEST_F(RegisteredComponent, CreatesByClassIdAndCallsThroughIDatabase)
{
    IDatabase* db = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_TestDatabase, nullptr, CLSCTX_INPROC_SERVER, IID_IDatabase,
                               reinterpret_cast<void**>(&db)),
              S_OK);
    ASSERT_NE(db, nullptr);
    qv::com::test::RecordingHost host;
    EXPECT_EQ(db->Run(), E_UNEXPECTED); // not started yet
    EXPECT_EQ(db->Startup(&host), 0);
    EXPECT_EQ(host.lines, std::vector<std::string>{"2 Test Database: started"});
    EXPECT_EQ(db->Run(), S_OK);
    EXPECT_EQ(db->Suspend(), S_OK);
    EXPECT_EQ(db->Run(), S_FALSE);
    EXPECT_EQ(db->Resume(), S_OK);
    EXPECT_EQ(db->Run(), S_OK);

    IComponent* component = nullptr;
    ASSERT_EQ(db->QueryInterface(IID_IComponent, reinterpret_cast<void**>(&component)), S_OK);
    EXPECT_EQ(component->Shutdown(), S_OK);
    EXPECT_EQ(db->Run(), E_UNEXPECTED);
    component->Release();
    EXPECT_EQ(db->Release(), 0u);
    EXPECT_EQ(host.refs, 1u); // a component keeps its host without a reference
}

TEST_F(RegisteredComponent, AnUnansweredInterfaceGivesNoObject)
{
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_TestDatabase, nullptr, CLSCTX_INPROC_SERVER, IID_IPopFetcher, &object),
              E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    qv::com::test::LocalDatabase outer;
    EXPECT_EQ(CoCreateInstance(CLSID_TestDatabase, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
}

TEST_F(RegisteredComponent, FetchPluginWorksThroughIPullEngine)
{
    IPullEngine* fetcher = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_TestFetcher, nullptr, CLSCTX_INPROC_SERVER, IID_IPopFetcher,
                               reinterpret_cast<void**>(&fetcher)),
              S_OK);
    ConnectionTest test{"pop.example.test", "alice", "wrong", TestStageNotConnected, 1};
    EXPECT_EQ(fetcher->TestConnection(&test), S_OK);
    EXPECT_EQ(test.result, 0);
    EXPECT_EQ(test.stage, TestStageUserAccepted);
    int status = -1;
    EXPECT_EQ(fetcher->GetStatus(&status), S_OK);
    EXPECT_EQ(status, ServerStatusLogonRefused);

    int newMail = -1;
    EXPECT_EQ(fetcher->GetMessages("pop.example.test", "alice", kTestFetcherPassword, &newMail, 7), S_OK);
    EXPECT_EQ(newMail, 1);
    EXPECT_EQ(fetcher->GetStatus(&status), S_OK);
    EXPECT_EQ(status, ServerStatusNoError);
    EXPECT_EQ(fetcher->GetMessages("pop.example.test", "alice", "wrong", &newMail, 7),
              HRESULT_FROM_WIN32(ERROR_INVALID_PASSWORD));
    EXPECT_EQ(newMail, 0);
    EXPECT_EQ(fetcher->Release(), 0u);
}

TEST_F(RegisteredComponent, FindsClassesByProgIdFollowingCurVer)
{
    struct Row {
        const char* progId;
        GUID clsid;
    } rows[] = {
        {kTestDatabaseProgId, CLSID_TestDatabase},
        {kTestDatabaseViProgId, CLSID_TestDatabase}, // has only CurVer
        {"quorvextest.database", CLSID_TestDatabase}, // key names ignore case
        {kTestFetcherProgId, CLSID_TestFetcher},
    };
    for (const auto& row : rows) {
        CLSID clsid = GUID_NULL;
        ASSERT_EQ(CLSIDFromProgID(row.progId, &clsid), S_OK) << row.progId;
        EXPECT_EQ(clsid, row.clsid) << row.progId;
    }

    CLSID clsid = GUID_NULL;
    ASSERT_EQ(CLSIDFromProgID(kTestDatabaseViProgId, &clsid), S_OK);
    IUnknown* object = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              S_OK);
    object->Release();
}

TEST_F(RegisteredComponent, ProgIdLookupFailures)
{
    CLSID clsid = GUID_NULL;
    EXPECT_EQ(CLSIDFromProgID("QuorvexTest.Missing", &clsid), CO_E_CLASSSTRING);
    // A ProgID is a key name; a path must not reach into other keys.
    std::string path = "CLSID\\" + qv::com::ToString(CLSID_TestDatabase) + "\\..\\..\\" + kTestFetcherProgId;
    EXPECT_EQ(CLSIDFromProgID(path.c_str(), &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID("", &clsid), E_INVALIDARG);
    EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);
    EXPECT_EQ(clsid, GUID_NULL);

    // A CurVer loop ends.
    std::string text = "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Loop.A\\CurVer]\n@=\"Loop.B\"\n\n"
                       "[HKEY_CLASSES_ROOT\\Loop.B\\CurVer]\n@=\"Loop.A\"\n\n"
                       "[HKEY_CLASSES_ROOT\\Bad.1\\CLSID]\n@=\"not a guid\"\n";
    std::string error;
    ASSERT_EQ(qv::registry::ImportText(text, &error), ERROR_SUCCESS) << error;
    EXPECT_EQ(CLSIDFromProgID("Loop.A", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID("Bad.1", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(clsid, GUID_NULL);
}

TEST_F(RegisteredComponent, UnregisteringMakesTheClassUnknown)
{
    std::string output;
    ASSERT_EQ(Regsvr({"-u", QV_TEST_COMPONENT}, &output), 0) << output;
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestDatabase, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoGetClassObject(CLSID_TestFetcher, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &object),
              REGDB_E_CLASSNOTREG);
    CLSID clsid = GUID_NULL;
    EXPECT_EQ(CLSIDFromProgID(kTestDatabaseViProgId, &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(InprocServerOf(CLSID_TestDatabase), "");

    // Registering again brings it back (the library stayed loaded meanwhile).
    ASSERT_EQ(Regsvr({QV_TEST_COMPONENT}, &output), 0) << output;
    ASSERT_EQ(CoCreateInstance(CLSID_TestDatabase, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), S_OK);
    static_cast<IUnknown*>(object)->Release();
}

TEST_F(RegisteredComponent, CreatesFromManyThreadsAtOnce)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 25;
    std::atomic<int> created{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                IDatabase* db = nullptr;
                if (CoCreateInstance(CLSID_TestDatabase, nullptr, CLSCTX_INPROC_SERVER, IID_IDatabase,
                                     reinterpret_cast<void**>(&db)) == S_OK) {
                    ++created;
                    db->Release();
                }
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(created, kThreads * kRounds);
}

TEST(Activation, RegistryProblemsGiveTheirResults)
{
    // A class the library does not serve, a library that is gone, one without the export.
    const CLSID unserved{0x6b0e9e51, 0x2c4d, 0x4f0b, {0x9d, 0x8a, 0x1e, 0x3c, 0x5a, 0x7b, 0x9d, 0x7f}};
    const CLSID gone{0x6b0e9e51, 0x2c4d, 0x4f0b, {0x9d, 0x8a, 0x1e, 0x3c, 0x5a, 0x7b, 0x9d, 0x80}};
    const CLSID noExport{0x6b0e9e51, 0x2c4d, 0x4f0b, {0x9d, 0x8a, 0x1e, 0x3c, 0x5a, 0x7b, 0x9d, 0x81}};
    const CLSID notRegistered{0x6b0e9e51, 0x2c4d, 0x4f0b, {0x9d, 0x8a, 0x1e, 0x3c, 0x5a, 0x7b, 0x9d, 0x82}};
    SetInprocServer(unserved, RealPath(QV_TEST_COMPONENT));
    SetInprocServer(gone, qv::test::TestDir() + "/libGone.so");
    SetInprocServer(noExport, RealPath(QV_PLATFORM_LIBRARY));
    HKEY classKey = nullptr; // the class key without InprocServer32
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, ("CLSID\\" + qv::com::ToString(notRegistered)).c_str(), 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &classKey, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(classKey);

    struct Row {
        const char* label;
        CLSID clsid;
        DWORD context;
        HRESULT expected;
    } rows[] = {
        {"unserved", unserved, CLSCTX_INPROC_SERVER, CLASS_E_CLASSNOTAVAILABLE},
        {"gone", gone, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
        {"no export", noExport, CLSCTX_INPROC_SERVER, CO_E_ERRORINDLL},
        {"no InprocServer32", notRegistered, CLSCTX_ALL, REGDB_E_CLASSNOTREG},
        {"never registered", CLSID_TestFetcher, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
        {"local server only", unserved, CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG},
    };
    for (const auto& row : rows) {
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoCreateInstance(row.clsid, nullptr, row.context, IID_IUnknown, &object), row.expected)
            << row.label;
        EXPECT_EQ(object, nullptr) << row.label;
        object = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoGetClassObject(row.clsid, row.context, nullptr, IID_IClassFactory, &object), row.expected)
            << row.label;
        EXPECT_EQ(object, nullptr) << row.label;
    }
    EXPECT_EQ(CoCreateInstance(unserved, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
}

} // namespace
