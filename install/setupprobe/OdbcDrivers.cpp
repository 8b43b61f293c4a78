#include "install/setupprobe/OdbcDrivers.h"

#include <sql.h>
#include <sqlext.h>
#include <strings.h>

namespace qv::setup {
namespace {

bool ListsDriver(SQLHENV env, const char* name)
{
    SQLCHAR description[256];
    SQLCHAR attributes[1024];
    SQLSMALLINT descriptionLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLRETURN rc = SQLDrivers(env, direction, description, sizeof description, &descriptionLength, attributes,
                                  sizeof attributes, &attributesLength);
        if (!SQL_SUCCEEDED(rc))
            return false;
        if (strcasecmp(reinterpret_cast<const char*>(description), name) == 0)
            return true;
        direction = SQL_FETCH_NEXT;
    }
}

} // namespace

bool IsOdbcDriverRegistered(const char* name)
{
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return false;
    bool found = SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) &&
                 ListsDriver(env, name);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return found;
}

} // namespace qv::setup
