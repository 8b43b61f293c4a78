// Class objects registered in the process with CoRegisterClassObject.

#include "platform/com/Com.h"
#include "platform/com/tests/ComTestObjects.h"
#include "platform/com/tests/TestComponentIds.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using qv::com::test::CountingFactory;
using qv::com::test::RecordingHost;

// {6B0E9E51-2C4D-4F0B-9D8A-1E3C5A7B9D10}: no library serves it.
constexpr CLSID kLocalClass{0x6b0e9e51, 0x2c4d, 0x4f0b, {0x9d, 0x8a, 0x1e, 0x3c, 0x5a, 0x7b, 0x9d, 0x10}};

IDatabase* CreateDatabase(REFCLSID clsid, HRESULT* hr)
{
    IDatabase* db = nullptr;
    *hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDatabase, reinterpret_cast<void**>(&db));
    return db;
}

TEST(ClassObject, MultipleUseFactoryServesEveryCreation)
{
    CountingFactory factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kLocalClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(factory.refs, 2u); // the registration holds one

    for (int i = 0; i < 3; ++i) {
        HRESULT hr = E_FAIL;
        IDatabase* db = CreateDatabase(kLocalClass, &hr);
        ASSERT_EQ(hr, S_OK);
        EXPECT_EQ(db, static_cast<IDatabase*>(&factory.product));
        db->Release();
    }
    EXPECT_EQ(factory.creations, 3);

    IClassFactory* got = nullptr;
    ASSERT_EQ(CoGetClassObject(kLocalClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&got)),
              S_OK);
    EXPECT_EQ(got, static_cast<IClassFactory*>(&factory));
    got->Release();

    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(factory.refs, 1u);
    EXPECT_EQ(factory.product.refs, 1u);
    HRESULT hr = S_OK;
    EXPECT_EQ(CreateDatabase(kLocalClass, &hr), nullptr);
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
}

TEST(ClassObject, RegisteredObjectComesBeforeTheRegistry)
{
    std::string output;
    ASSERT_EQ(qv::test::RunProgram({qv::test::BinDir() + "/regsvr", QV_TEST_COMPONENT}, {}, &output), 0) << output;
    CountingFactory factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_TestDatabase, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    HRESULT hr = E_FAIL;
    IDatabase* db = CreateDatabase(CLSID_TestDatabase, &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(db, static_cast<IDatabase*>(&factory.product));
    db->Release();

    ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
    db = CreateDatabase(CLSID_TestDatabase, &hr); // now from the library
    ASSERT_EQ(hr, S_OK);
    EXPECT_NE(db, static_cast<IDatabase*>(&factory.product));
    EXPECT_EQ(db->Release(), 0u);
    EXPECT_EQ(factory.creations, 1);
}

TEST(ClassObject, ServiceObjectRegisteredAsItsOwnClassObjectIsEveryInstance)
{
    RecordingHost host; // no IClassFactory: the object itself is what creation gives
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_Utility, &host, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    for (int i = 0; i < 2; ++i) {
        IUtility* utility = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_Utility, nullptr, CLSCTX_INPROC_SERVER, IID_IUtility,
                                   reinterpret_cast<void**>(&utility)),
                  S_OK);
        EXPECT_EQ(utility, static_cast<IUtility*>(&host));
        utility->Log(2, "Test", "hello");
        utility->Release();
    }
    EXPECT_EQ(host.lines.size(), 2u);

    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_Utility, nullptr, CLSCTX_INPROC_SERVER, IID_IDatabase, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    RecordingHost outer;
    EXPECT_EQ(CoCreateInstance(CLSID_Utility, &outer, CLSCTX_INPROC_SERVER, IID_IUtility, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(host.refs, 1u);
}

TEST(ClassObject, SingleUseServesOnce)
{
    CountingFactory factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kLocalClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_SINGLEUSE, &cookie), S_OK);
    HRESULT hr = E_FAIL;
    IDatabase* db = CreateDatabase(kLocalClass, &hr);
    ASSERT_EQ(hr, S_OK);
    db->Release();
    EXPECT_EQ(CreateDatabase(kLocalClass, &hr), nullptr);
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(factory.refs, 1u);
}

TEST(ClassObject, ContextMustMatchAndNewestRegistrationWins)
{
    CountingFactory older, newer, local;
    DWORD c1 = 0, c2 = 0, c3 = 0;
    ASSERT_EQ(CoRegisterClassObject(kLocalClass, &local, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &c1), S_OK);
    HRESULT hr = S_OK;
    EXPECT_EQ(CreateDatabase(kLocalClass, &hr), nullptr);
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);

    ASSERT_EQ(CoRegisterClassObject(kLocalClass, &older, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &c2), S_OK);
    ASSERT_EQ(CoRegisterClassObject(kLocalClass, &newer, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &c3), S_OK);
    EXPECT_NE(c2, c3);
    IDatabase* db = CreateDatabase(kLocalClass, &hr);
    EXPECT_EQ(db, static_cast<IDatabase*>(&newer.product));
    db->Release();
    ASSERT_EQ(CoRevokeClassObject(c3), S_OK);
    db = CreateDatabase(kLocalClass, &hr);
    EXPECT_EQ(db, static_cast<IDatabase*>(&older.product));
    db->Release();
    EXPECT_EQ(local.creations, 0);
    EXPECT_EQ(CoRevokeClassObject(c1), S_OK);
    EXPECT_EQ(CoRevokeClassObject(c2), S_OK);
}

TEST(ClassObject, RejectsMissingArguments)
{
    CountingFactory factory;
    DWORD cookie = 0;
    EXPECT_EQ(CoRegisterClassObject(kLocalClass, nullptr, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              E_INVALIDARG);
    EXPECT_EQ(CoRegisterClassObject(kLocalClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(factory.refs, 1u);
    EXPECT_EQ(CoRevokeClassObject(0), CO_E_OBJNOTREG);
    EXPECT_EQ(CoGetClassObject(kLocalClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, nullptr), E_POINTER);
}

TEST(ClassObject, CoInitializeCountsPerThread)
{
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

} // namespace
