#pragma once
// The ODBC calls MailStore makes, behind functions that use plain C++ types. Only Odbc.cpp
// includes the ODBC headers (their Windows type names clash with platform/wintypes.h).
//
// Environments use ODBC 3 behaviour (unixODBC and its drivers expect it): the ODBC 2.x calls of
// the record layer map to their ODBC 3 forms (SQLAllocHandle, SQLFreeHandle, SQLGetDiagRec,
// SQLSetConnectAttr, SQLEndTran, SQLColAttribute).

#include <cstdint>
#include <string>

namespace qv::odbc {

using Handle = void*;

// ODBC result codes.
constexpr short kSuccess = 0;
constexpr short kSuccessWithInfo = 1;
constexpr short kNoData = 100;
constexpr short kError = -1;
constexpr short kInvalidHandle = -2;

// Length/indicator values.
constexpr long kNullData = -1;
constexpr long kNoTotal = -4;

enum class HandleKind { Env, Dbc, Stmt };

inline bool Succeeded(short rc) { return rc == kSuccess || rc == kSuccessWithInfo; }

short AllocEnv(Handle* env);
short AllocConnect(Handle env, Handle* dbc);
short AllocStmt(Handle dbc, Handle* stmt);
short FreeHandle(HandleKind kind, Handle handle);

short Connect(Handle dbc, const char* dataSource, const char* user, const char* password);
short Disconnect(Handle dbc);
// The DBMS name the driver reports ("SQLite", "PostgreSQL", ...); "" when unknown.
std::string DbmsName(Handle dbc);
// The value of an option of the data source as its odbc.ini gives it; "" when it has none.
std::string DataSourceOption(const std::string& dataSource, const char* option);
// What the driver reports of the database a connection reached; "" when unknown (kept in the
// order of the table in InfoText).
enum class InfoItem { DbmsName, ServerName, DatabaseName, UserName };
std::string InfoText(Handle dbc, InfoItem item);

// Connection attributes.
short SetAutoCommit(Handle dbc, bool on);
short EndTransaction(Handle dbc, bool commit);
// Isolation levels by the ODBC bit values; GetIsolation gives 0 when the driver will not say.
constexpr long kIsolationReadCommitted = 2;
constexpr long kIsolationRepeatableRead = 4;
constexpr long kIsolationSerializable = 8;
short SetIsolation(Handle dbc, long level);
long GetIsolation(Handle dbc);
short SetConnectAttr(Handle dbc, long attribute, std::intptr_t value);

// Statements.
short ExecDirect(Handle stmt, const char* sql);
short Prepare(Handle stmt, const char* sql);
short Execute(Handle stmt);
short Fetch(Handle stmt);
short FreeStmt(Handle stmt, unsigned short option);
short Cancel(Handle stmt);
short NumResultCols(Handle stmt, short* count);
short RowCount(Handle stmt, long* count);
short GetData(Handle stmt, unsigned short column, short cType, void* buffer, long length, long* indicator);
short BindCol(Handle stmt, unsigned short column, short cType, void* buffer, long length, long* indicator);
short BindParameter(Handle stmt, unsigned short number, short ioType, short cType, short sqlType,
                    unsigned long columnSize, short digits, void* value, long length, long* indicator);
short DescribeCol(Handle stmt, unsigned short column, char* name, short nameSize, short* nameLength,
                  short* sqlType, unsigned long* columnSize, short* digits, short* nullable);
short ColAttribute(Handle stmt, unsigned short column, unsigned short field, char* text, short textSize,
                   short* textLength, long* number);
short GetCursorName(Handle stmt, char* name, short size, short* length);
short SetCursorName(Handle stmt, const char* name);
short SetPos(Handle stmt, unsigned long row, unsigned short operation, unsigned short lock);

// Parameter binding: C and SQL types used by the bound values.
constexpr short kParamInput = 1;
constexpr short kCChar = 1;
constexpr short kCSLong = -16;
constexpr short kCSBigInt = -25;
constexpr short kCTime = 92; // SQL_C_TYPE_TIME
constexpr short kSqlVarChar = 12;
constexpr short kSqlLongVarChar = -1;
constexpr short kSqlInteger = 4;
constexpr short kSqlBigInt = -5;
constexpr short kSqlTime = 92;
// SQLSTATE of a string cut to fit the buffer.
constexpr const char* kStateTruncated = "01004";

// The diagnostic records of a handle as one line: "[state] text; [state] text". "" when none.
std::string DiagText(HandleKind kind, Handle handle);
// The SQLSTATE of the first diagnostic record; "" when none.
std::string DiagState(HandleKind kind, Handle handle);
// Whether the first diagnostic record of a failed call tells of the database rather than of the
// statement and its values: the store busy or locked, full, out of memory or unreadable, the
// connection lost, the transaction given up by the server or a time-out.
bool IsStoreFailure(HandleKind kind, Handle handle);

} // namespace qv::odbc
