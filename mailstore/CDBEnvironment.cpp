#include "mailstore/CDBEnvironment.h"

#include "mailstore/DBLog_private.h"
#include "mailstore/Environment_private.h"
#include "mailstore/DatabaseSettings.h"
#include "mailstore/Odbc_private.h"
#include "mailstore/TextFields_private.h"

#include <mutex>

namespace {

struct Environment {
    std::mutex lock;
    qv::odbc::Handle env = nullptr;
    int refCount = 0;
    CharString dataSource;
    CharString user;
    CharString password;
};

Environment& Shared()
{
    static Environment* shared = new Environment; // never destroyed: connections may outlive main
    return *shared;
}

} // namespace

int CDBEnvironment::DBStartup(const char* dataSource, const char* user, const char* password)
{
    Environment& e = Shared();
    std::lock_guard<std::mutex> guard(e.lock);
    if (!e.env) {
        qv::odbc::Handle env = nullptr;
        if (!qv::odbc::Succeeded(qv::odbc::AllocEnv(&env)) || !env) {
            qv::db::LogError("Cannot allocate the ODBC environment");
            return 0;
        }
        e.env = env;
    }
    if (e.refCount == 0) {
        e.dataSource = dataSource ? dataSource : "";
        e.user = user ? user : "";
        e.password = password ? password : "";
    }
    ++e.refCount;
    return 1;
}

int CDBEnvironment::DBStartupFromSettings()
{
    qv::db::DatabaseSettings settings = qv::db::ReadDatabaseSettings();
    return DBStartup(settings.dataSource.c_str(), settings.user.c_str(), settings.password.c_str());
}

int CDBEnvironment::DBShutdown()
{
    Environment& e = Shared();
    std::lock_guard<std::mutex> guard(e.lock);
    if (e.refCount == 0) {
        qv::db::LogWarning("Database shutdown without a matching startup ignored");
        return 0;
    }
    if (--e.refCount > 0)
        return 1;
    e.dataSource = "";
    e.user = "";
    e.password = "";
    if (!qv::odbc::Succeeded(qv::odbc::FreeHandle(qv::odbc::HandleKind::Env, e.env))) {
        qv::db::LogError("Cannot free the ODBC environment (are connections still open?) " +
                         qv::odbc::DiagText(qv::odbc::HandleKind::Env, e.env));
        return 0;
    }
    e.env = nullptr;
    return 1;
}

void* CDBEnvironment::GetEnv()
{
    Environment& e = Shared();
    std::lock_guard<std::mutex> guard(e.lock);
    return e.env;
}

const CharString* CDBEnvironment::GetDatasourceName()
{
    return &Shared().dataSource;
}

const CharString* CDBEnvironment::GetUsername()
{
    return &Shared().user;
}

const CharString* CDBEnvironment::GetPassword()
{
    return &Shared().password;
}

int CDBEnvironment::GetRefCount()
{
    Environment& e = Shared();
    std::lock_guard<std::mutex> guard(e.lock);
    return e.refCount;
}

namespace qv::db {

Logon CurrentLogon()
{
    Environment& e = Shared();
    std::lock_guard<std::mutex> guard(e.lock);
    Logon logon;
    if (e.refCount > 0) {
        logon.env = e.env;
        logon.dataSource = qv::db::CStr(e.dataSource);
        logon.user = qv::db::CStr(e.user);
        logon.password = qv::db::CStr(e.password);
    }
    return logon;
}

} // namespace qv::db
