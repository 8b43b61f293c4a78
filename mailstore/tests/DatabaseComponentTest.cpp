// MailStore's Database component: creation through its exports and through COM once regsvr
// has registered MailStore, and Startup / Shutdown of the ODBC environment on a real SQLite
// database.

#include "RegistryTestHelpers.h"
#include "TestDatabase.h"
#include "interfaces/IComponent.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/DatabaseModule.h"
#include "mailstore/DatabaseSettings.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

// {00020400-0000-0000-C000-000000000046}
const IID kIID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

void* const kGarbage = reinterpret_cast<void*>(0x1);

IDatabase* NewDatabase()
{
    IClassFactory* factory = nullptr;
    EXPECT_EQ(DllGetClassObject(CLSID_Database, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    if (!factory)
        return nullptr;
    IDatabase* database = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDatabase, reinterpret_cast<void**>(&database)), S_OK);
    EXPECT_EQ(factory->Release(), 0u);
    return database;
}

TEST(DatabaseComponent, OtherClassesAndOuterObjectsAreRefused)
{
    void* object = kGarbage;
    EXPECT_EQ(DllGetClassObject(CLSID_RuleEngine, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    object = kGarbage;
    EXPECT_EQ(DllGetClassObject(CLSID_Database, IID_IDatabase, &object), E_NOINTERFACE); // only the factory
    EXPECT_EQ(object, nullptr);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(DllGetClassObject(CLSID_Database, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
    IDatabase* outer = NewDatabase();
    ASSERT_NE(outer, nullptr);
    object = kGarbage;
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    object = kGarbage;
    EXPECT_EQ(factory->CreateInstance(nullptr, kIID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(outer->Release(), 0u);
}

TEST(DatabaseComponent, AnswersItsInterfacesAndHasNothingToCancel)
{
    IDatabase* database = NewDatabase();
    ASSERT_NE(database, nullptr);
    for (const IID* iid : {&IID_IUnknown, &IID_IComponent, &IID_IDatabase}) {
        void* object = nullptr;
        EXPECT_EQ(database->QueryInterface(*iid, &object), S_OK);
        EXPECT_EQ(object, static_cast<void*>(database));
        EXPECT_EQ(database->Release(), 1u);
    }
    void* object = kGarbage;
    EXPECT_EQ(database->QueryInterface(kIID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(database->CancelOperation(), E_NOTIMPL);
    EXPECT_EQ(database->Suspend(), E_NOTIMPL);
    EXPECT_EQ(database->Resume(), E_NOTIMPL);
    EXPECT_EQ(database->Run(), S_OK);
    EXPECT_EQ(database->AddRef(), 2u);
    EXPECT_EQ(database->Release(), 1u);
    EXPECT_EQ(database->Release(), 0u);
}

TEST(DatabaseComponent, StartsAndStopsTheEnvironmentWithTheDatabaseSettings)
{
    qv::test::TestDatabase db(qv::test::Backend::Sqlite);
    QV_START_TEST_DATABASE(db);
    db.Stop(); // the database, its data source and the settings stay; the environment is ours
    ASSERT_EQ(CDBEnvironment::GetEnv(), nullptr);
    regtest::WriteText(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex", qv::db::kUserValue, "mailer");
    regtest::WriteText(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex", qv::db::kPasswordValue, "Pw-of-test");

    IDatabase* database = NewDatabase();
    ASSERT_NE(database, nullptr);
    for (int round = 0; round < 2; ++round) { // a second start after a shutdown allocates anew
        SCOPED_TRACE(round);
        ASSERT_EQ(database->Startup(nullptr), S_OK);
        EXPECT_NE(CDBEnvironment::GetEnv(), nullptr);
        EXPECT_EQ(CDBEnvironment::GetRefCount(), 1);
        EXPECT_STREQ(*CDBEnvironment::GetDatasourceName(), "Quorvex");
        EXPECT_STREQ(*CDBEnvironment::GetUsername(), "mailer");
        EXPECT_STREQ(*CDBEnvironment::GetPassword(), "Pw-of-test");
        {
            CDBConnection connection;
            EXPECT_TRUE(connection.IsConnected());
            EXPECT_NE(connection.DBExecute("SELECT 1"), 0);
        }
        EXPECT_EQ(database->Shutdown(), S_OK);
        EXPECT_EQ(CDBEnvironment::GetEnv(), nullptr);
        EXPECT_EQ(CDBEnvironment::GetRefCount(), 0);
    }
    const std::string log = qv::test::ReadFile(db.LogPath());
    EXPECT_NE(log.find("Event      Database\tInitializing the database engine\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Pw-of-test"), std::string::npos) << log;
    EXPECT_EQ(database->Release(), 0u);
}

// A relay whose mail store cannot be reached (no such data source in the odbc.ini unixODBC reads
// for this user) does not start: it would store nothing while it seems to run.
TEST(DatabaseComponent, AStoreThatCannotBeReachedFailsTheStartAndSaysWhy)
{
    qv::test::TestDatabase db(qv::test::Backend::Sqlite);
    QV_START_TEST_DATABASE(db);
    db.Stop();
    regtest::WriteText(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex", qv::db::kDataSourceValue, "NoSuchSource");
    IDatabase* database = NewDatabase();
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->Startup(nullptr), E_FAIL);
    EXPECT_EQ(CDBEnvironment::GetRefCount(), 0);
    EXPECT_EQ(CDBEnvironment::GetEnv(), nullptr);
    EXPECT_EQ(database->Shutdown(), S_OK);
    EXPECT_EQ(CDBEnvironment::GetRefCount(), 0);
    const std::string log = qv::test::ReadFile(db.LogPath());
    EXPECT_NE(log.find("Cannot connect to the data source \"NoSuchSource\""), std::string::npos) << log;
    EXPECT_NE(log.find("Error      Database\tQuorvex cannot start without its mail store, the data source "
                       "\"NoSuchSource\""),
              std::string::npos)
        << log;
    EXPECT_EQ(database->Release(), 0u);
}

TEST(DatabaseComponent, ShutdownEndsOnlyTheStartItMade)
{
    qv::test::TestDatabase db(qv::test::Backend::Sqlite);
    QV_START_TEST_DATABASE(db); // a start of its own, as a plug-in's
    IDatabase* database = NewDatabase();
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->Shutdown(), S_OK); // never started
    EXPECT_EQ(CDBEnvironment::GetRefCount(), 1);
    ASSERT_EQ(database->Startup(nullptr), S_OK);
    ASSERT_EQ(database->Startup(nullptr), S_OK);
    EXPECT_EQ(CDBEnvironment::GetRefCount(), 2);
    EXPECT_EQ(database->Shutdown(), S_OK);
    EXPECT_EQ(database->Shutdown(), S_OK);
    EXPECT_EQ(CDBEnvironment::GetRefCount(), 1);
    EXPECT_NE(CDBEnvironment::GetEnv(), nullptr);
    EXPECT_EQ(database->Release(), 0u);
}

std::string RealPath(const char* path)
{
    char buf[PATH_MAX];
    return realpath(path, buf) ? buf : path;
}

int Regsvr(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{qv::test::BinDir() + "/regsvr", "-q"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    int status = qv::test::RunProgram(argv, {}, &output);
    EXPECT_EQ(output, "");
    return status;
}

TEST(DatabaseComponent, RegisteredByRegsvrAndCreatedThroughCom)
{
    regtest::WriteNeighbours();
    const std::string before = regtest::StoreText();
    ASSERT_EQ(Regsvr({QV_MAILSTORE_LIBRARY}), 0);
    const std::string clsidKey = "CLSID\\" + qv::com::ToString(CLSID_Database);
    EXPECT_EQ(regtest::ReadText(HKEY_CLASSES_ROOT, clsidKey), "Quorvex Database component");
    EXPECT_EQ(regtest::ReadText(HKEY_CLASSES_ROOT, clsidKey + "\\InprocServer32"), RealPath(QV_MAILSTORE_LIBRARY));
    EXPECT_EQ(regtest::ReadText(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Quorvex.Database.1", "Interface"),
              qv::com::ToString(IID_IDatabase));

    for (const char* progId : {"Quorvex.Database", "Quorvex.Database.1"}) {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK) << progId;
        EXPECT_EQ(clsid, CLSID_Database) << progId;
        IDatabase* database = nullptr;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDatabase,
                                   reinterpret_cast<void**>(&database)),
                  S_OK);
        EXPECT_EQ(database->Run(), S_OK);
        EXPECT_EQ(database->Release(), 0u);
    }
    IDatabase* outer = NewDatabase();
    void* object = kGarbage;
    EXPECT_EQ(CoCreateInstance(CLSID_Database, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    outer->Release();

    const std::string registered = regtest::StoreText();
    ASSERT_EQ(Regsvr({QV_MAILSTORE_LIBRARY}), 0);
    EXPECT_EQ(regtest::StoreText(), registered);
    ASSERT_EQ(Regsvr({"-u", QV_MAILSTORE_LIBRARY}), 0);
    EXPECT_EQ(regtest::StoreText(), before);
}

} // namespace
