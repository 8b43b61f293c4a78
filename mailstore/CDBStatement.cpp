#include "mailstore/CDBStatement.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBsql.h"
#include "mailstore/DBLog_private.h"
#include "mailstore/Odbc_private.h"
#include "mailstore/TextFields_private.h"

#include <algorithm>
#include <limits>

namespace odbc = qv::odbc;

CDBStatement::CDBStatement(CDBConnection* connection) : m_connection(connection)
{
    if (!connection) {
        qv::db::LogError("No database connection for a statement");
        return;
    }
    void* stmt = nullptr;
    if (connection->AllocStmt(&stmt))
        m_stmt = stmt;
}

CDBStatement::~CDBStatement()
{
    if (m_stmt)
        m_connection->FreeStmt(m_stmt, eDBDrop);
}

int CDBStatement::Execute(const char* sql, std::initializer_list<DBValue> values)
{
    return Execute(sql, std::span<const DBValue>(values.begin(), values.size()));
}

int CDBStatement::Execute(const CharString& sql, const CDBsql& builder)
{
    if (builder.IsRefused())
        return 0;
    return Execute(qv::db::CStr(sql), builder.GetValues());
}

int CDBStatement::Execute(const char* sql, std::span<const DBValue> values)
{
    if (!m_stmt)
        return 0;
    Close();
    m_sql = sql ? sql : "";
    if (!BindAll(values))
        return 0;
    short rc = odbc::ExecDirect(m_stmt, m_sql.c_str());
    // ODBC 3 drivers answer an UPDATE or DELETE that matched no row with "no data".
    if (rc == odbc::kNoData)
        return 1;
    return m_connection->CheckResult(rc, "SQLExecDirect", m_stmt, m_sql.c_str());
}

int CDBStatement::Prepare(const char* sql)
{
    if (!m_stmt)
        return 0;
    Close();
    m_sql = sql ? sql : "";
    return m_connection->CheckResult(odbc::Prepare(m_stmt, m_sql.c_str()), "SQLPrepare", m_stmt, m_sql.c_str());
}

int CDBStatement::ExecutePrepared(std::span<const DBValue> values)
{
    if (!m_stmt)
        return 0;
    Close();
    if (!BindAll(values))
        return 0;
    short rc = odbc::Execute(m_stmt);
    if (rc == odbc::kNoData)
        return 1;
    return m_connection->CheckResult(rc, "SQLExecute", m_stmt, m_sql.c_str());
}

int CDBStatement::BindAll(std::span<const DBValue> values)
{
    m_params.clear();
    m_params.resize(values.size()); // sized once: bound addresses stay put
    for (std::size_t i = 0; i < values.size(); ++i) {
        m_params[i].value = values[i];
        if (!Bind(static_cast<unsigned short>(i + 1), m_params[i]))
            return 0;
    }
    return 1;
}

int CDBStatement::Bind(unsigned short number, Param& p)
{
    short cType = odbc::kCChar;
    short sqlType = odbc::kSqlVarChar;
    unsigned long size = 1;
    void* data = nullptr;
    long length = 0;
    switch (p.value.GetKind()) {
    case DBValue::Kind::Null:
        p.indicator = odbc::kNullData;
        break;
    case DBValue::Kind::Integer:
        p.i64 = p.value.GetInteger();
        if (p.i64 >= std::numeric_limits<std::int32_t>::min() && p.i64 <= std::numeric_limits<std::int32_t>::max()) {
            p.i32 = static_cast<std::int32_t>(p.i64);
            cType = odbc::kCSLong;
            sqlType = odbc::kSqlInteger;
            data = &p.i32;
        } else {
            cType = odbc::kCSBigInt;
            sqlType = odbc::kSqlBigInt;
            data = &p.i64;
        }
        size = 0;
        break;
    case DBValue::Kind::Text:
        data = const_cast<char*>(p.value.GetText().data());
        length = static_cast<long>(p.value.GetText().size());
        p.indicator = length;
        size = std::max<unsigned long>(1, static_cast<unsigned long>(length));
        break;
    case DBValue::Kind::Time:
        p.time = p.value.GetTime();
        cType = odbc::kCTime;
        sqlType = odbc::kSqlTime;
        data = &p.time;
        size = 8;
        break;
    }
    short rc = odbc::BindParameter(m_stmt, number, odbc::kParamInput, cType, sqlType, size, 0, data, length,
                                   &p.indicator);
    return m_connection->CheckResult(rc, "SQLBindParameter", m_stmt, m_sql.c_str());
}

int CDBStatement::Fetch()
{
    m_atEnd = false;
    return m_stmt ? m_connection->Fetch(m_stmt, &m_atEnd) : 0;
}

int CDBStatement::GetInt32(unsigned short column, std::int32_t* value, bool* isNull)
{
    std::int64_t n = 0;
    *value = 0;
    if (!m_stmt || !m_connection->GetInteger(m_stmt, column, 32, &n, isNull))
        return 0;
    *value = static_cast<std::int32_t>(n);
    return 1;
}

int CDBStatement::GetLong(unsigned short column, long* value, bool* isNull)
{
    std::int64_t n = 0;
    *value = 0;
    if (!m_stmt || !m_connection->GetInteger(m_stmt, column, 64, &n, isNull))
        return 0;
    *value = static_cast<long>(n);
    return 1;
}

int CDBStatement::GetText(unsigned short column, std::string* text, bool* isNull)
{
    text->clear();
    return m_stmt ? m_connection->GetText(m_stmt, column, text, isNull) : 0;
}

int CDBStatement::GetText(unsigned short column, CharString* text, bool* isNull)
{
    std::string value;
    int ok = GetText(column, &value, isNull);
    *text = value.c_str();
    return ok;
}

long CDBStatement::RowCount()
{
    long count = -1;
    if (!m_stmt || !m_connection->RowCount(m_stmt, &count))
        return -1;
    return count;
}

void CDBStatement::Close()
{
    m_atEnd = false;
    if (!m_stmt)
        return;
    odbc::FreeStmt(m_stmt, eDBClose);
    odbc::FreeStmt(m_stmt, eDBResetParams);
}
