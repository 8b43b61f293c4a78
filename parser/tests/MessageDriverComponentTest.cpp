// The MimeReader library as the host meets it: self-registration, the class object, the
// component's operations and its run flag, and the plain driver entry.

#include "interfaces/Guids.h"
#include "interfaces/IComponent.h"
#include "parser/tests/DriverTestSupport.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <dlfcn.h>
#include <sys/time.h>

namespace driver_test {
namespace {

using DriverEntry = unsigned int (*)(CDBConnection*);

std::string Text(HKEY root, const std::string& key, const char* name)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return "";
    char buffer[1024] = {};
    DWORD size = sizeof buffer - 1, type = REG_NONE;
    LONG rc = RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(opened);
    return rc == ERROR_SUCCESS && type == REG_SZ ? buffer : "";
}

class MessageDriverComponent : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        if (HasFatalFailure())
            return;
        m_library = dlopen((qv::test::BinDir() + "/libMimeReader.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        auto getClassObject = Export<PFN_DllGetClassObject>("DllGetClassObject");
        ASSERT_NE(getClassObject, nullptr);
        IClassFactory* factory = nullptr;
        ASSERT_EQ(getClassObject(CLSID_MessageDriver, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IMessageDriver, reinterpret_cast<void**>(&m_driver)), S_OK);
        factory->Release();
    }
    void TearDown() override
    {
        if (m_driver) {
            m_driver->Shutdown();
            m_driver->Release();
        }
        DriverTest::TearDown();
    }
    template <typename Fn>
    Fn Export(const char* name)
    {
        return reinterpret_cast<Fn>(dlsym(m_library, name));
    }

    void* m_library = nullptr; // stays loaded: the process may hold its objects
    IMessageDriver* m_driver = nullptr;
};

TEST_F(MessageDriverComponent, AnswersOnlyItsOwnClassAndInterfaces)
{
    auto getClassObject = Export<PFN_DllGetClassObject>("DllGetClassObject");
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject(CLSID_PopFetcher, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(Export<void*>("DllCanUnloadNow"), nullptr);

    EXPECT_EQ(m_driver->QueryInterface(IID_IDatabase, &object), E_NOINTERFACE);
    for (const IID* iid : {&IID_IUnknown, &IID_IComponent, &IID_IMessageDriver}) {
        ASSERT_EQ(m_driver->QueryInterface(*iid, &object), S_OK);
        EXPECT_EQ(object, static_cast<void*>(m_driver));
        m_driver->Release();
    }
}

TEST_F(MessageDriverComponent, RegistersItselfUnderItsProgIds)
{
    ASSERT_EQ(Export<PFN_DllRegisterServer>("DllRegisterServer")(), S_OK);
    const std::string clsid = qv::com::ToString(CLSID_MessageDriver);
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "CLSID\\" + clsid, nullptr), "Quorvex Message Driver");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\ProgID", nullptr), "Quorvex.MessageDriver.1");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "Quorvex.MessageDriver\\CurVer", nullptr), "Quorvex.MessageDriver.1");
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Quorvex.MessageDriver.1", "Interface"),
              qv::com::ToString(IID_IMessageDriver));

    IMessageDriver* created = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_MessageDriver, nullptr, CLSCTX_INPROC_SERVER, IID_IMessageDriver,
                               reinterpret_cast<void**>(&created)),
              S_OK);
    created->Release();

    ASSERT_EQ(Export<PFN_DllUnregisterServer>("DllUnregisterServer")(), S_OK);
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "CLSID\\" + clsid, nullptr), "");
}

TEST_F(MessageDriverComponent, RunShowsItsProgressAndLogsThroughTheHost)
{
    ASSERT_EQ(m_driver->Startup(&m_host), 0);
    m_driver->Resume();
    ASSERT_EQ(m_driver->Run(), 0);
    EXPECT_TRUE(m_host.Statuses().empty()) << "nothing to parse, no status";

    for (int i = 0; i < 3; ++i)
        AddMessage("Subject: " + std::to_string(i) + "\n\ntext\n");
    ASSERT_EQ(m_driver->Run(), 0);
    EXPECT_EQ(m_host.Statuses(), (std::vector<std::string>{"Parsing message 1 of 3.", "Parsing message 2 of 3.",
                                                         "Parsing message 3 of 3."}));
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Message WHERE state = 2"), 3);
    std::vector<std::string> lines = m_host.Logged();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Initializing the MimeReader");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Calling ParseOneMessage. Msg ID 2"), lines.end());
    for (const auto& line : m_host.Lines())
        EXPECT_EQ(line.source, "Msg Parse");
}

TEST_F(MessageDriverComponent, StartupSweepsWhatAnInterruptedParseLeft)
{
    // The start of the run that is killed: files its parses leave are that run's.
    ASSERT_EQ(m_driver->Startup(&m_host), 0);
    long id = AddMessage("Subject: kept\n\ntext\n");
    RunDriver();
    ASSERT_EQ(State(id), eStateParsed);
    const std::vector<std::string> stored = BodyFiles();
    ASSERT_EQ(stored.size(), 1u);
    // A part decoded before the relay was killed, a page it was rewriting, and a file that is
    // not the parser's.
    const std::string orphan = BodyFolder() + "/~DBk1ll3d.pdf";
    const std::string rewrite = BodyFolder() + "/~DBr3wr1t.html.rewrite";
    const std::string other = BodyFolder() + "/notes.txt";
    for (const std::string& file : {orphan, rewrite, other})
        qv::test::WriteFile(file, "x");
    // Temporary folders of earlier parsers: one unused for two hours, one in use, one not empty.
    const char* saved = std::getenv("TMPDIR");
    const std::string before = saved ? saved : "";
    const std::string temp = qv::test::MakeTempDir("tmp");
    setenv("TMPDIR", temp.c_str(), 1);
    const std::string stale = temp + "/quorvex-parser-Ab12Cd", fresh = temp + "/quorvex-parser-Ef34Gh",
                      full = temp + "/quorvex-parser-Ij56Kl";
    for (const std::string& folder : {stale, fresh, full})
        std::filesystem::create_directory(folder);
    qv::test::WriteFile(full + "/~TMP1", "x");
    const timeval twoHoursAgo[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
    for (const std::string& folder : {stale, full})
        utimes(folder.c_str(), twoHoursAgo);

    ASSERT_EQ(m_driver->Startup(&m_host), 0);
    saved ? setenv("TMPDIR", before.c_str(), 1) : unsetenv("TMPDIR");

    std::vector<std::string> left = BodyFiles();
    EXPECT_EQ(left, (std::vector<std::string>{other, stored[0]}));
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_TRUE(std::filesystem::exists(full));
    for (const std::string& removed : {orphan, rewrite, stale})
        EXPECT_TRUE(m_host.HasLogged(3, "Removed " + removed + ": ")) << removed;
}

// A driver that reads each row as it is fetched can fail after some rows: the sweep then removes
// no part file, since it cannot tell which ones the rows not read name.
TEST_F(MessageDriverComponent, StartupSweepRemovesNothingWhenARowCannotBeRead)
{
    ASSERT_EQ(m_driver->Startup(&m_host), 0);
    AddMessage("Subject: one\n\ntext\n");
    AddMessage("Subject: two\n\ntext\n");
    RunDriver();
    std::vector<std::string> files = BodyFiles();
    ASSERT_EQ(files.size(), 2u);
    files.push_back(BodyFolder() + "/~DBk1ll3d.pdf");
    qv::test::WriteFile(files.back(), "x");
    std::sort(files.begin(), files.end());
    ASSERT_TRUE(m_database->FetchRowsOneByOne());
    ASSERT_TRUE(qv::test::FailReadsAfterRows(*m_connection, "EMailContent", "data", 1));

    ASSERT_EQ(m_driver->Startup(&m_host), 0);
    EXPECT_EQ(BodyFiles(), files);
}

TEST_F(MessageDriverComponent, CancelStopsRunsUntilResume)
{
    ASSERT_EQ(m_driver->Startup(&m_host), 0);
    long id = AddMessage("Subject: wait\n\ntext\n");
    for (auto stop : {&IMessageDriver::CancelOperation, &IMessageDriver::Suspend}) {
        (m_driver->*stop)();
        m_driver->Run();
        EXPECT_EQ(State(id), eStateNew);
        m_driver->Resume();
    }
    m_driver->Run();
    EXPECT_EQ(State(id), eStateParsed);
}

TEST_F(MessageDriverComponent, PlainDriverEntryStoresOnTheGivenConnection)
{
    auto entry = Export<DriverEntry>("drvrTranslateMessage");
    ASSERT_NE(entry, nullptr);
    AddMessage("Subject: one\n\ntext\n");
    // A message whose parse the relay did not outlive four times is set aside.
    long poison = AddMessage("Subject: poison\n\ntext\n");
    ASSERT_EQ(m_connection->DBExecute("UPDATE Message SET MessageDateTime = ? WHERE ID = ?", {4L, poison}), 1);
    AddMessage("Subject: two\n\ntext\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(entry(m_connection.get()), 2u);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.starts_with("Message " + std::to_string(poison) + " (")) << out;
    EXPECT_EQ(State(poison), eStateProcessed);
    EXPECT_TRUE(m_host.Statuses().empty());
}

} // namespace
} // namespace driver_test
