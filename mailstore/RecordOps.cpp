#include "mailstore/RecordOps_private.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/ConnectionScope_private.h"
#include "mailstore/InsertBuilder_private.h"
#include "mailstore/Transaction_private.h"

namespace qv::db {

int InsertRecord(CDBConnection* connection, const char* table, const char* idColumn,
                 std::span<CDBsqlColumn> columns, long* id)
{
    ConnectionScope scope(connection);
    if (!scope.Get())
        return 0;
    CharString sql;
    CDBsql builder;
    BuildInsert(builder, sql, table, columns);
    return scope.Get()->DBInsert(sql, builder, table, idColumn, id);
}

long CountRecords(CDBConnection* connection, const char* table, const char* column, long value,
                  const char* column2, long value2)
{
    ConnectionScope scope(connection);
    if (!scope.Get())
        return 0;
    return scope.Get()->DBGetRowCountMatchLong(table, column, value, column2, value2);
}

int DeleteWithKey(CDBConnection* connection, std::initializer_list<const char*> statements, long key)
{
    ConnectionScope scope(connection);
    CDBConnection* db = scope.Get();
    if (!db)
        return 0;
    return InTransaction(db, [&] {
        for (const char* statement : statements)
            if (!db->DBExecute(statement, {key}))
                return false;
        return true;
    });
}

RecordUpdate::RecordUpdate(const char* table)
{
    m_builder.DBUpdateBeginQuery(m_sql, table);
}

void RecordUpdate::Long(const char* column, long value)
{
    m_builder.DBUpdateAddLongColToQuery(m_sql, column, value, m_first);
    m_first = false;
}

void RecordUpdate::Text(const char* column, const CharString* value)
{
    m_builder.DBUpdateAddTextColToQuery(m_sql, column, value, m_first);
    m_first = false;
}

int RecordUpdate::Run(CDBConnection* connection, const char* idColumn, long id)
{
    m_builder.DBUpdateAddWhereToQuery(m_sql, idColumn, id);
    m_builder.DBUpdateEndQuery();
    ConnectionScope scope(connection);
    long rows = -1;
    // An update that finds no row has not stored anything.
    return scope.Get() && scope.Get()->DBExecute(m_sql, m_builder, &rows) && rows != 0 ? 1 : 0;
}

} // namespace qv::db
