// The one file that includes the ODBC headers; see Odbc_private.h.
#include "mailstore/Odbc_private.h"

#include "mailstore/DBTypes.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <string_view>

namespace qv::odbc {

static_assert(sizeof(SQLLEN) == sizeof(long) && sizeof(SQLULEN) == sizeof(unsigned long));
static_assert(sizeof(SQLINTEGER) == sizeof(std::int32_t));
static_assert(sizeof(TIME_STRUCT) == sizeof(DBTime));
static_assert(kSuccess == SQL_SUCCESS && kSuccessWithInfo == SQL_SUCCESS_WITH_INFO && kNoData == SQL_NO_DATA &&
              kError == SQL_ERROR && kInvalidHandle == SQL_INVALID_HANDLE);
static_assert(kNullData == SQL_NULL_DATA && kNoTotal == SQL_NO_TOTAL);
static_assert(eDBCChar == SQL_C_CHAR && eDBCLong == SQL_C_LONG && eDBCShort == SQL_C_SHORT && eDBCTime == SQL_C_TIME &&
              eDBCSLong == SQL_C_SLONG && eDBCSBigInt == SQL_C_SBIGINT && eDBCDefault == SQL_C_DEFAULT);
static_assert(eDBClose == SQL_CLOSE && eDBDrop == SQL_DROP && eDBUnbind == SQL_UNBIND &&
              eDBResetParams == SQL_RESET_PARAMS);
static_assert(kIsolationReadCommitted == SQL_TXN_READ_COMMITTED &&
              kIsolationRepeatableRead == SQL_TXN_REPEATABLE_READ && kIsolationSerializable == SQL_TXN_SERIALIZABLE);
static_assert(kParamInput == SQL_PARAM_INPUT && kCChar == SQL_C_CHAR && kCSLong == SQL_C_SLONG &&
              kCSBigInt == SQL_C_SBIGINT && kCTime == SQL_C_TYPE_TIME && kSqlVarChar == SQL_VARCHAR &&
              kSqlLongVarChar == SQL_LONGVARCHAR && kSqlInteger == SQL_INTEGER && kSqlBigInt == SQL_BIGINT &&
              kSqlTime == SQL_TYPE_TIME);

namespace {

SQLSMALLINT TypeOf(HandleKind kind)
{
    switch (kind) {
    case HandleKind::Env:
        return SQL_HANDLE_ENV;
    case HandleKind::Dbc:
        return SQL_HANDLE_DBC;
    case HandleKind::Stmt:
        break;
    }
    return SQL_HANDLE_STMT;
}

SQLCHAR* Text(const char* text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text ? text : ""));
}

} // namespace

short AllocEnv(Handle* env)
{
    SQLHENV h = SQL_NULL_HENV;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h);
    if (Succeeded(rc)) {
        rc = SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!Succeeded(rc)) {
            SQLFreeHandle(SQL_HANDLE_ENV, h);
            h = SQL_NULL_HENV;
        }
    }
    *env = h;
    return rc;
}

short AllocConnect(Handle env, Handle* dbc)
{
    SQLHDBC h = SQL_NULL_HDBC;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, env, &h);
    *dbc = Succeeded(rc) ? h : nullptr;
    return rc;
}

short AllocStmt(Handle dbc, Handle* stmt)
{
    SQLHSTMT h = SQL_NULL_HSTMT;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h);
    *stmt = Succeeded(rc) ? h : nullptr;
    return rc;
}

short FreeHandle(HandleKind kind, Handle handle)
{
    return SQLFreeHandle(TypeOf(kind), handle);
}

short Connect(Handle dbc, const char* dataSource, const char* user, const char* password)
{
    return SQLConnect(dbc, Text(dataSource), SQL_NTS, Text(user), SQL_NTS, Text(password), SQL_NTS);
}

short Disconnect(Handle dbc)
{
    return SQLDisconnect(dbc);
}

std::string DbmsName(Handle dbc)
{
    return InfoText(dbc, InfoItem::DbmsName);
}

std::string DataSourceOption(const std::string& dataSource, const char* option)
{
    // The user's odbc.ini and then the system's, as the driver manager and its drivers read them.
    char value[256] = {};
    if (SQLGetPrivateProfileString(dataSource.c_str(), option, "", value, sizeof value, "odbc.ini") <= 0)
        return {};
    return value;
}

std::string InfoText(Handle dbc, InfoItem item)
{
    // In the order of InfoItem.
    constexpr SQLUSMALLINT kTypes[] = {SQL_DBMS_NAME, SQL_SERVER_NAME, SQL_DATABASE_NAME, SQL_USER_NAME};
    // A path of a database file fits (PATH_MAX).
    char text[4096] = {};
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetInfo(dbc, kTypes[static_cast<int>(item)], text, sizeof text, &length)))
        return {};
    return text;
}

short SetAutoCommit(Handle dbc, bool on)
{
    return SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                             reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
}

short EndTransaction(Handle dbc, bool commit)
{
    return SQLEndTran(SQL_HANDLE_DBC, dbc, commit ? SQL_COMMIT : SQL_ROLLBACK);
}

short SetIsolation(Handle dbc, long level)
{
    return SQLSetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(level), 0);
}

long GetIsolation(Handle dbc)
{
    SQLUINTEGER level = 0;
    if (!Succeeded(SQLGetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION, &level, sizeof level, nullptr)))
        return 0;
    return static_cast<long>(level);
}

short SetConnectAttr(Handle dbc, long attribute, std::intptr_t value)
{
    return SQLSetConnectAttr(dbc, static_cast<SQLINTEGER>(attribute), reinterpret_cast<SQLPOINTER>(value), 0);
}

short ExecDirect(Handle stmt, const char* sql)
{
    return SQLExecDirect(stmt, Text(sql), SQL_NTS);
}

short Prepare(Handle stmt, const char* sql)
{
    return SQLPrepare(stmt, Text(sql), SQL_NTS);
}

short Execute(Handle stmt)
{
    return SQLExecute(stmt);
}

short Fetch(Handle stmt)
{
    return SQLFetch(stmt);
}

short FreeStmt(Handle stmt, unsigned short option)
{
    if (option == SQL_DROP)
        return SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return SQLFreeStmt(stmt, option);
}

short Cancel(Handle stmt)
{
    return SQLCancel(stmt);
}

short NumResultCols(Handle stmt, short* count)
{
    return SQLNumResultCols(stmt, count);
}

short RowCount(Handle stmt, long* count)
{
    SQLLEN n = 0;
    SQLRETURN rc = SQLRowCount(stmt, &n);
    *count = n;
    return rc;
}

short GetData(Handle stmt, unsigned short column, short cType, void* buffer, long length, long* indicator)
{
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(stmt, column, cType, buffer, length, &ind);
    if (indicator)
        *indicator = ind;
    return rc;
}

short BindCol(Handle stmt, unsigned short column, short cType, void* buffer, long length, long* indicator)
{
    return SQLBindCol(stmt, column, cType, buffer, length, indicator);
}

short BindParameter(Handle stmt, unsigned short number, short ioType, short cType, short sqlType,
                    unsigned long columnSize, short digits, void* value, long length, long* indicator)
{
    return SQLBindParameter(stmt, number, ioType, cType, sqlType, columnSize, digits, value, length, indicator);
}

short DescribeCol(Handle stmt, unsigned short column, char* name, short nameSize, short* nameLength,
                  short* sqlType, unsigned long* columnSize, short* digits, short* nullable)
{
    SQLULEN size = 0;
    SQLRETURN rc = SQLDescribeCol(stmt, column, reinterpret_cast<SQLCHAR*>(name), nameSize, nameLength, sqlType,
                                  &size, digits, nullable);
    if (columnSize)
        *columnSize = size;
    return rc;
}

short ColAttribute(Handle stmt, unsigned short column, unsigned short field, char* text, short textSize,
                   short* textLength, long* number)
{
    SQLLEN n = 0;
    SQLRETURN rc = SQLColAttribute(stmt, column, field, text, textSize, textLength, &n);
    if (number)
        *number = n;
    return rc;
}

short GetCursorName(Handle stmt, char* name, short size, short* length)
{
    return SQLGetCursorName(stmt, reinterpret_cast<SQLCHAR*>(name), size, length);
}

short SetCursorName(Handle stmt, const char* name)
{
    return SQLSetCursorName(stmt, Text(name), SQL_NTS);
}

short SetPos(Handle stmt, unsigned long row, unsigned short operation, unsigned short lock)
{
    return SQLSetPos(stmt, row, operation, lock);
}

std::string DiagText(HandleKind kind, Handle handle)
{
    std::string text;
    if (!handle)
        return text;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {};
        SQLCHAR message[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRec(TypeOf(kind), handle, i, state, &native, message, sizeof message, &length);
        if (!Succeeded(rc))
            break;
        if (!text.empty())
            text += "; ";
        text += "[";
        text += reinterpret_cast<const char*>(state);
        text += "] ";
        std::string line(reinterpret_cast<const char*>(message));
        // Drivers break long messages into lines; the log keeps one line per failure.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        for (char& c : line)
            if (c == '\n' || c == '\r')
                c = ' ';
        text += line;
    }
    return text;
}

std::string DiagState(HandleKind kind, Handle handle)
{
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!handle || !Succeeded(SQLGetDiagRec(TypeOf(kind), handle, 1, state, &native, nullptr, 0, &length)))
        return {};
    return reinterpret_cast<const char*>(state);
}

bool IsStoreFailure(HandleKind kind, Handle handle)
{
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!handle || !Succeeded(SQLGetDiagRec(TypeOf(kind), handle, 1, state, &native, nullptr, 0, &length)))
        return false;
    const std::string_view code(reinterpret_cast<const char*>(state));
    // Classes of SQLSTATE (ISO SQL, PostgreSQL): 08 connection, 40 transaction rollback
    // (serialization, deadlock), 53 insufficient resources (disk full, out of memory), 57
    // operator intervention (shutdown, cancel), 58 system error (I/O); HYT time-outs, HY001 memory.
    for (const char* prefix : {"08", "40", "53", "57", "58", "HYT", "HY001", "S1001"})
        if (code.starts_with(prefix))
            return true;
    if (code != "HY000" && code != "S1000")
        return false;
    // The SQLite driver reports every engine error as a general one, with SQLite's result code
    // as the native error: its primary codes for a store that cannot take the write now.
    switch (native & 0xFF) {
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
    case 7:  // SQLITE_NOMEM
    case 8:  // SQLITE_READONLY
    case 10: // SQLITE_IOERR
    case 13: // SQLITE_FULL
    case 14: // SQLITE_CANTOPEN
    case 15: // SQLITE_PROTOCOL
        return true;
    default:
        return false;
    }
}

} // namespace qv::odbc
