// CDBConnection: the plain ODBC wrappers, column reads, text statements and row counts.
#include "mailstore/CDBConnection.h"

#include "mailstore/CDBStatement.h"
#include "mailstore/CDBsql.h"
#include "mailstore/DBLog_private.h"
#include "mailstore/Odbc_private.h"
#include "mailstore/TextFields_private.h"

#include <cstring>
#include <limits>

namespace odbc = qv::odbc;

int CDBConnection::AllocStmt(void** statement)
{
    *statement = nullptr;
    if (!RequireConnection("a statement"))
        return 0;
    return CheckResult(odbc::AllocStmt(m_dbc, statement), "SQLAllocHandle(STMT)", nullptr);
}

int CDBConnection::BindCol(void* statement, unsigned short column, short cType, void* buffer, long length,
                           long* indicator)
{
    return CheckResult(odbc::BindCol(statement, column, cType, buffer, length, indicator), "SQLBindCol", statement);
}

int CDBConnection::BindParameter(void* statement, unsigned short number, short ioType, short cType, short sqlType,
                                 unsigned long columnSize, short digits, void* value, long length, long* indicator)
{
    short rc = odbc::BindParameter(statement, number, ioType, cType, sqlType, columnSize, digits, value, length,
                                   indicator);
    return CheckResult(rc, "SQLBindParameter", statement);
}

int CDBConnection::Cancel(void* statement)
{
    return CheckResult(odbc::Cancel(statement), "SQLCancel", statement);
}

int CDBConnection::ColAttributes(void* statement, unsigned short column, unsigned short field, char* text,
                                 short textSize, short* textLength, long* number)
{
    return CheckResult(odbc::ColAttribute(statement, column, field, text, textSize, textLength, number),
                       "SQLColAttribute", statement);
}

int CDBConnection::DescribeCol(void* statement, unsigned short column, char* name, short nameSize,
                               short* nameLength, short* sqlType, unsigned long* columnSize, short* digits,
                               short* nullable)
{
    short rc = odbc::DescribeCol(statement, column, name, nameSize, nameLength, sqlType, columnSize, digits,
                                 nullable);
    return CheckResult(rc, "SQLDescribeCol", statement);
}

int CDBConnection::Error(void* statement, CharString* text)
{
    std::string diag = statement ? odbc::DiagText(odbc::HandleKind::Stmt, statement)
                                 : odbc::DiagText(odbc::HandleKind::Dbc, m_dbc);
    *text = HidePassword(diag).c_str();
    return diag.empty() ? 0 : 1;
}

int CDBConnection::ExecDirect(void* statement, const char* sql)
{
    short rc = odbc::ExecDirect(statement, sql);
    return rc == odbc::kNoData ? 1 : CheckResult(rc, "SQLExecDirect", statement, sql);
}

int CDBConnection::Execute(void* statement)
{
    short rc = odbc::Execute(statement);
    return rc == odbc::kNoData ? 1 : CheckResult(rc, "SQLExecute", statement);
}

int CDBConnection::FreeStmt(void* statement, unsigned short option)
{
    return CheckResult(odbc::FreeStmt(statement, option), "SQLFreeStmt", option == eDBDrop ? nullptr : statement);
}

int CDBConnection::GetCursorName(void* statement, char* name, short size, short* length)
{
    return CheckResult(odbc::GetCursorName(statement, name, size, length), "SQLGetCursorName", statement);
}

int CDBConnection::SetCursorPos(void* statement, unsigned long row, unsigned short operation, unsigned short lock)
{
    return CheckResult(odbc::SetPos(statement, row, operation, lock), "SQLSetPos", statement);
}

int CDBConnection::NumResultCols(void* statement, short* count)
{
    return CheckResult(odbc::NumResultCols(statement, count), "SQLNumResultCols", statement);
}

int CDBConnection::Prepare(void* statement, const char* sql)
{
    return CheckResult(odbc::Prepare(statement, sql), "SQLPrepare", statement, sql);
}

int CDBConnection::RowCount(void* statement, long* count)
{
    return CheckResult(odbc::RowCount(statement, count), "SQLRowCount", statement);
}

int CDBConnection::SetCursorName(void* statement, const char* name)
{
    return CheckResult(odbc::SetCursorName(statement, name), "SQLSetCursorName", statement);
}

int CDBConnection::SetConnectOption(long option, std::intptr_t value)
{
    if (!RequireConnection("a connection option"))
        return 0;
    return CheckResult(odbc::SetConnectAttr(m_dbc, option, value), "SQLSetConnectAttr", nullptr);
}

int CDBConnection::Transact(bool commit)
{
    if (!RequireConnection("a transaction"))
        return 0;
    return CheckResult(odbc::EndTransaction(m_dbc, commit), "SQLEndTran", nullptr);
}

int CDBConnection::GetData(void* statement, unsigned short column, short cType, void* buffer, long length,
                           long* outLength, unsigned char logErrors)
{
    short rc = odbc::GetData(statement, column, cType, buffer, length, outLength);
    if (rc >= 0)
        return 1;
    return logErrors ? CheckResult(rc, "SQLGetData", statement) : 0;
}

int CDBConnection::Fetch(void* statement, bool* atEnd)
{
    short rc = odbc::Fetch(statement);
    if (atEnd)
        *atEnd = rc == odbc::kNoData;
    if (rc == odbc::kNoData)
        return 0;
    return CheckResult(rc, "SQLFetch", statement);
}

int CDBConnection::GetText(void* statement, unsigned short column, std::string* text, bool* isNull)
{
    text->clear();
    if (isNull)
        *isNull = false;
    char chunk[1024];
    for (;;) {
        long indicator = 0;
        short rc = odbc::GetData(statement, column, odbc::kCChar, chunk, sizeof chunk, &indicator);
        if (rc == odbc::kNoData)
            return 1; // the whole text has been read
        if (!CheckResult(rc, "SQLGetData", statement))
            return 0;
        if (indicator == odbc::kNullData) {
            if (isNull)
                *isNull = true;
            return 1;
        }
        bool more = indicator == odbc::kNoTotal || indicator >= static_cast<long>(sizeof chunk);
        text->append(chunk, more ? sizeof chunk - 1 : static_cast<std::size_t>(indicator));
        if (!more)
            return 1;
    }
}

int CDBConnection::GetInteger(void* statement, unsigned short column, int bits, std::int64_t* value, bool* isNull)
{
    *value = 0;
    if (isNull)
        *isNull = false;
    long indicator = 0;
    short rc;
    if (bits == 32) {
        std::int32_t n = 0;
        rc = odbc::GetData(statement, column, odbc::kCSLong, &n, sizeof n, &indicator);
        *value = n;
    } else {
        std::int64_t n = 0;
        rc = odbc::GetData(statement, column, odbc::kCSBigInt, &n, sizeof n, &indicator);
        *value = n;
    }
    if (!CheckResult(rc, "SQLGetData", statement))
        return 0;
    if (indicator == odbc::kNullData) {
        *value = 0;
        if (isNull)
            *isNull = true;
    }
    return 1;
}

namespace {

// Stores a number into a caller's buffer of 4 or 8 bytes; false when it does not fit.
bool StoreInteger(std::int64_t n, void* buffer, int length)
{
    if (length == static_cast<int>(sizeof(std::int64_t))) {
        std::memcpy(buffer, &n, sizeof n);
        return true;
    }
    if (length == static_cast<int>(sizeof(std::int32_t)) && n >= std::numeric_limits<std::int32_t>::min() &&
        n <= std::numeric_limits<std::int32_t>::max()) {
        auto small = static_cast<std::int32_t>(n);
        std::memcpy(buffer, &small, sizeof small);
        return true;
    }
    return false;
}

} // namespace

int CDBConnection::DBGet(void* statement, unsigned int column, int cType, void* buffer, int length)
{
    if (!statement || !Fetch(statement))
        return 0;
    auto col = static_cast<unsigned short>(column);
    if (cType == eDBCLong || cType == eDBCSLong || cType == eDBCDefault || cType == eDBCSBigInt) {
        std::int64_t n = 0;
        if (!GetInteger(statement, col, cType == eDBCSBigInt ? 64 : 32, &n))
            return 0;
        if (!StoreInteger(n, buffer, length)) {
            qv::db::LogError("An integer column was read into a buffer of " + std::to_string(length) + " bytes");
            return 0;
        }
        return 1;
    }
    long indicator = 0;
    short rc = odbc::GetData(statement, col, static_cast<short>(cType == eDBCTime ? odbc::kCTime : cType), buffer,
                             length, &indicator);
    if (!CheckResult(rc, "SQLGetData", statement))
        return 0;
    if (rc == odbc::kSuccessWithInfo && odbc::DiagState(odbc::HandleKind::Stmt, statement) == odbc::kStateTruncated)
        qv::db::LogWarning("A text of column " + std::to_string(column) + " was cut to its buffer of " +
                           std::to_string(length) + " bytes");
    return 1;
}

int CDBConnection::DBExecuteQuery(void* statement, const CharString& sql)
{
    if (!RequireConnection("a statement"))
        return 0;
    return ExecDirect(statement, qv::db::CStr(sql));
}

int CDBConnection::DBExecuteSingleQuery(const CharString& sql)
{
    return DBExecute(qv::db::CStr(sql));
}

namespace {

long CountOf(CDBConnection* connection, const CharString& sql, const CDBsql& builder)
{
    CDBStatement query(connection);
    long count = 0;
    if (!query.Execute(sql, builder) || !query.Fetch() || !query.GetLong(1, &count))
        return 0;
    return count;
}

} // namespace

long CDBConnection::DBGetRowCount(const char* table)
{
    CharString sql;
    CDBsql builder;
    builder.DBGetRowCountQuery(sql, table);
    return CountOf(this, sql, builder);
}

long CDBConnection::DBGetRowCountMatchLong(const char* table, const char* column1, long value1, const char* column2,
                                           long value2, const char* column3, long value3)
{
    CharString sql;
    CDBsql builder;
    builder.DBGetRowCountMatchLongQuery(sql, table, column1, value1, column2, value2, column3, value3);
    return CountOf(this, sql, builder);
}

long CDBConnection::DBGetRowCountMatchText(CharString& sql, const char* table, const char* column,
                                           const CharString& text)
{
    CDBsql builder;
    builder.DBGetRowCountMatchTextQuery(sql, table, column, text);
    return CountOf(this, sql, builder);
}
