// The PrintWorker library as the host and the install step use it: registered by regsvr,
// created through COM by class and by ProgID, and DllPrintDBMessage printing without COM.
#include "interfaces/Guids.h"
#include "interfaces/IComponent.h"
#include "mailstore/CDBEnvironment.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "printing/printworker/PrintPart.h"
#include "printing/printworker/tests/PrintWorkerTestSupport.h"
#include "printing/printworker/tests/PrintedPdf.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

namespace {

using namespace pw_test;

const std::string kLibrary = qv::test::BinDir() + "/libPrintWorker.so";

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

class PrintWorkerComponent : public StoredMailTest {
protected:
    void SetUp() override
    {
        StoredMailTest::SetUp();
        if (HasFatalFailure())
            return;
        m_pdfFolder = PrintIntoPdfFolder();
        std::string output;
        ASSERT_EQ(qv::test::RunProgram({qv::test::BinDir() + "/regsvr", "-q", kLibrary}, {}, &output), 0) << output;
    }

    std::string m_pdfFolder;
};

TEST_F(PrintWorkerComponent, RegistersItsClassProgIdsAndProductEntry)
{
    const std::string clsid = qv::com::ToString(CLSID_PrintWorker);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid, nullptr), "Quorvex PrintWorker");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\ProgID", nullptr), "Quorvex.PrintWorker.1");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\VersionIndependentProgID", nullptr),
              "Quorvex.PrintWorker");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Quorvex.PrintWorker.1", "Class"), clsid);
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Quorvex.PrintWorker.1", "Interface"),
              qv::com::ToString(IID_IPrintWorker));
    for (const char* progId : {"Quorvex.PrintWorker.1", "Quorvex.PrintWorker"}) {
        CLSID found{};
        ASSERT_EQ(CLSIDFromProgID(progId, &found), S_OK) << progId;
        EXPECT_EQ(found, CLSID_PrintWorker) << progId;
    }
}

TEST_F(PrintWorkerComponent, CreatedThroughComItPrintsAndAnswersOnlyItsInterfaces)
{
    const long id = StoreMail(TextMail({}, "Printed through COM.\n"));
    IPrintWorker* worker = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_PrintWorker, nullptr, CLSCTX_INPROC_SERVER, IID_IPrintWorker,
                               reinterpret_cast<void**>(&worker)),
              S_OK);
    void* other = nullptr;
    EXPECT_EQ(worker->QueryInterface(IID_IComponent, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(worker->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    unknown->Release();

    using CanUnload = HRESULT (*)();
    void* library = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << "COM loaded the library";
    const auto canUnload = reinterpret_cast<CanUnload>(dlsym(library, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_FALSE);

    EXPECT_EQ(worker->Startup(&m_host), 0);
    EXPECT_EQ(worker->Resume(), 0);
    EXPECT_EQ(worker->Run(), 0);
    EXPECT_EQ(worker->Shutdown(), 0);
    EXPECT_EQ(worker->Release(), 0u);
    EXPECT_EQ(canUnload(), S_OK);
    dlclose(library);

    const std::string document = qv::printworker::FileNameOf(PartOfType(id, "text/plain").data);
    EXPECT_TRUE(std::filesystem::exists(m_pdfFolder + "/" + document + ".pdf"));
    EXPECT_TRUE(m_host.HasLogged(1, "Printing message ID " + std::to_string(id)));
}

TEST_F(PrintWorkerComponent, DllPrintDBMessagePrintsWithoutComAndLogsNothing)
{
    const long id = StoreMail(TextMail({}, "Printed without COM.\n"));
    // The library stays loaded for the process's life: a PrintWorker that COM made and shut down
    // in an earlier test of this process left the module's run flag down. A caller without COM
    // finds the module as loaded, with the flag up; Resume puts it back.
    if (void* loaded = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        IPrintWorker* worker = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_PrintWorker, nullptr, CLSCTX_INPROC_SERVER, IID_IPrintWorker,
                                   reinterpret_cast<void**>(&worker)),
                  S_OK);
        worker->Resume();
        worker->Release();
        dlclose(loaded);
    }
    void* library = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using PrintDBMessage = int (*)();
    const auto print = reinterpret_cast<PrintDBMessage>(dlsym(library, "DllPrintDBMessage"));
    ASSERT_NE(print, nullptr);
    const int starts = CDBEnvironment::GetRefCount();
    EXPECT_EQ(print(), 0);
    EXPECT_EQ(CDBEnvironment::GetRefCount(), starts) << "the mail store is left as it was";
    dlclose(library);

    const std::string document = qv::printworker::FileNameOf(PartOfType(id, "text/plain").data);
    const std::vector<std::string> lines = qv::printworker::test::BodyTextLines(m_pdfFolder + "/" + document + ".pdf");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Printed without COM.");
    EXPECT_TRUE(m_host.Lines().empty());
    EXPECT_EQ(State(id), 4);
}

} // namespace
