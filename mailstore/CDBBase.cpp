#include "mailstore/CDBBase.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/CDBsql.h"
#include "mailstore/ConnectionScope_private.h"

template <typename Read>
int CDBBase::ReadFirstRow(CDBConnection* connection, const char* table, const char* column, const char* idColumn,
                          long id, const char* column2, long value2, Read read)
{
    qv::db::ConnectionScope scope(connection);
    if (!scope.Get())
        return 0;
    CharString sql;
    CDBsql builder;
    builder.DBSelectQuery(sql, table, column, idColumn, id, column2, value2);
    CDBStatement query(scope.Get());
    if (!query.Execute(sql, builder) || !query.Fetch())
        return 0;
    return read(query);
}

int CDBBase::mb_DBGetTextColumnOnID(CDBConnection* connection, const char* table, const char* column,
                                    CharString* out, const char* idColumn, long id, const char* column2, long value2)
{
    *out = "";
    return ReadFirstRow(connection, table, column, idColumn, id, column2, value2,
                        [&](CDBStatement& row) { return row.GetText(1, out); });
}

int CDBBase::mb_DBGetLongColumnOnID(CDBConnection* connection, const char* table, const char* column, long* out,
                                    const char* idColumn, long id, const char* column2, long value2)
{
    *out = 0;
    return ReadFirstRow(connection, table, column, idColumn, id, column2, value2,
                        [&](CDBStatement& row) { return row.GetLong(1, out); });
}

int CDBBase::mb_DBGetIntColumnOnID(CDBConnection* connection, const char* table, const char* column, int* out,
                                   const char* idColumn, long id, const char* column2, long value2)
{
    *out = 0;
    return ReadFirstRow(connection, table, column, idColumn, id, column2, value2, [&](CDBStatement& row) {
        std::int32_t value = 0;
        int ok = row.GetInt32(1, &value);
        *out = value;
        return ok;
    });
}

int CDBBase::mb_DBGetTimeColumnOnID(CDBConnection* connection, const char* table, const char* column, DBTime* out,
                                    const char* idColumn, long id, const char* column2, long value2)
{
    *out = DBTime{};
    return ReadFirstRow(connection, table, column, idColumn, id, column2, value2, [&](CDBStatement& row) {
        long length = 0;
        return row.GetConnection()->GetData(row.GetHandle(), 1, eDBCTime, out, sizeof *out, &length, 1);
    });
}

int CDBBase::RunUpdate(CDBConnection* connection, const CharString& sql, const CDBsql& builder)
{
    qv::db::ConnectionScope scope(connection);
    long rows = -1;
    // An update that finds no row has not stored the value.
    return scope.Get() && scope.Get()->DBExecute(sql, builder, &rows) && rows != 0 ? 1 : 0;
}

int CDBBase::mb_DBUpdateTextDataOnID(CDBConnection* connection, const char* table, const char* column,
                                     const CharString* value, const char* idColumn, long id)
{
    if (!value)
        return 0;
    CharString sql;
    CDBsql builder;
    builder.DBUpdateTextDataQuery(sql, table, column, value, idColumn, id);
    return RunUpdate(connection, sql, builder);
}

int CDBBase::mb_DBUpdateLongDataOnID(CDBConnection* connection, const char* table, const char* column, long value,
                                     const char* idColumn, long id)
{
    CharString sql;
    CDBsql builder;
    builder.DBUpdateLongDataQuery(sql, table, column, value, idColumn, id);
    return RunUpdate(connection, sql, builder);
}

int CDBBase::mb_DBUpdateTimeDataOnID(CDBConnection* connection, const char* table, const char* column,
                                     const DBTime* value, const char* idColumn, long id)
{
    if (!value)
        return 0;
    CharString sql;
    CDBsql builder;
    builder.DBUpdateTimeDataQuery(sql, table, column, *value, idColumn, id);
    return RunUpdate(connection, sql, builder);
}

int CDBBase::mb_DBGetMaxIDColumn(CDBConnection* connection, const char* table, const char* column, long* out)
{
    *out = 0;
    qv::db::ConnectionScope scope(connection);
    if (!scope.Get())
        return 0;
    CharString sql;
    CDBsql builder;
    builder.DBSelectMaxQuery(sql, table, column);
    CDBStatement query(scope.Get());
    bool isNull = true;
    std::int32_t value = 0;
    if (!query.Execute(sql, builder) || !query.Fetch() || !query.GetInt32(1, &value, &isNull) || isNull)
        return 0;
    *out = value;
    return 1;
}

const long* CDBBase::mb_DBGetIDArray(CDBConnection* connection, long* count, const char* table, const char* column,
                                     const char* column1, long value1, const char* column2, long value2,
                                     const char* column3, long value3)
{
    mb_DBFreeIDArray();
    *count = 0;
    qv::db::ConnectionScope scope(connection);
    if (!scope.Get())
        return nullptr;
    CharString sql;
    CDBsql builder;
    builder.DBSelectQuery(sql, table, column, column1, value1, column2, value2, column3, value3);
    CDBStatement query(scope.Get());
    if (!query.Execute(sql, builder))
        return nullptr;
    while (query.Fetch()) {
        std::int32_t id = 0;
        if (!query.GetInt32(1, &id)) {
            m_ids.clear();
            return nullptr;
        }
        m_ids.push_back(id);
    }
    m_idCount = static_cast<long>(m_ids.size());
    *count = m_idCount;
    return m_ids.empty() ? nullptr : m_ids.data();
}

void CDBBase::mb_DBFreeIDArray()
{
    m_ids.clear();
    m_ids.shrink_to_fit();
    m_idCount = 0;
}

int CDBBase::mb_GetFieldFromFirstMatch(CDBConnection* connection, unsigned int column, int cType, void* buffer,
                                       int length, const char* table, const char* columns, const char* column1,
                                       long value1, const char* column2, long value2, const char* column3,
                                       long value3)
{
    qv::db::ConnectionScope scope(connection);
    if (!scope.Get())
        return 0;
    CharString sql;
    CDBsql builder;
    builder.DBSelectQuery(sql, table, columns, column1, value1, column2, value2, column3, value3);
    CDBStatement query(scope.Get());
    if (!query.Execute(sql, builder))
        return 0;
    scope.Get()->DBGet(query.GetHandle(), column, cType, buffer, length);
    return 1;
}
