// A component library registered by the regsvr program: found by class identifier and by
// ProgID, its InprocServer32 naming its own file, and gone from the store once unregistered.

#include "RegistryTestHelpers.h"
#include "SelfRegTestIds.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

std::string RealPath(const char* path)
{
    char buf[PATH_MAX];
    return realpath(path, buf) ? buf : path;
}

void Regsvr(std::vector<std::string> args)
{
    args.insert(args.begin(), qv::test::BinDir() + "/regsvr");
    std::string output;
    ASSERT_EQ(qv::test::RunProgram(args, {}, &output), 0) << output;
}

// Creates the class through COM and checks it answers its interface.
void ExpectCreatable(const CLSID& clsid)
{
    IUnknown* object = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_SelfRegTest, reinterpret_cast<void**>(&object)),
              S_OK);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Release(), 0u);
}

TEST(SelfRegComponent, RegisteredByRegsvrIsCreatedByClassAndByProgId)
{
    regtest::WriteNeighbours();
    const std::string before = regtest::StoreText();
    ASSERT_NO_FATAL_FAILURE(Regsvr({"-q", QV_SELFREG_TEST_COMPONENT}));

    std::string clsidKey = "CLSID\\" + qv::com::ToString(CLSID_SelfRegTest);
    EXPECT_EQ(regtest::ReadText(HKEY_CLASSES_ROOT, clsidKey + "\\InprocServer32"),
              RealPath(QV_SELFREG_TEST_COMPONENT));
    ExpectCreatable(CLSID_SelfRegTest);
    for (const char* progId : {kSelfRegTestProgId, kSelfRegTestViProgId}) {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK) << progId;
        EXPECT_EQ(clsid, CLSID_SelfRegTest) << progId;
        ExpectCreatable(clsid);
    }

    // Registering again is harmless; unregistering removes every key it wrote.
    const std::string registered = regtest::StoreText();
    ASSERT_NO_FATAL_FAILURE(Regsvr({"-q", QV_SELFREG_TEST_COMPONENT}));
    EXPECT_EQ(regtest::StoreText(), registered);
    ASSERT_NO_FATAL_FAILURE(Regsvr({"-q", "-u", QV_SELFREG_TEST_COMPONENT}));
    EXPECT_EQ(regtest::StoreText(), before);
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(kSelfRegTestViProgId, &clsid), CO_E_CLASSSTRING);
}

} // namespace
