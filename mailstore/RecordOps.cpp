#include "mailstore/RecordOps_private.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/ConnectionScope_private.h"
#include "mailstore/DBLog_private.h"
#include "mailstore/InsertBuilder_private.h"
#include "mailstore/Transaction_private.h"

#include <string>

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

namespace {

// Runs a savepoint statement (no values) in the connection's open transaction; never kept
// prepared, since a driver may refuse to prepare transaction control.
int SavepointStatement(CDBConnection* connection, const std::string& sql)
{
    if (!connection->IsInTransaction()) {
        LogError("No transaction is open on this connection for \"" + sql + "\"");
        return 0;
    }
    CDBStatement statement(connection);
    return statement.Execute(sql.c_str());
}

} // namespace

int SetSavepoint(CDBConnection* connection, const char* name)
{
    return SavepointStatement(connection, std::string("SAVEPOINT ") + name);
}

int ReleaseSavepoint(CDBConnection* connection, const char* name)
{
    return SavepointStatement(connection, std::string("RELEASE SAVEPOINT ") + name);
}

int RollbackToSavepoint(CDBConnection* connection, const char* name)
{
    // A savepoint outlives a rollback to it (SQL): it is released after.
    return SavepointStatement(connection, std::string("ROLLBACK TO SAVEPOINT ") + name) &&
           SavepointStatement(connection, std::string("RELEASE SAVEPOINT ") + name);
}

} // namespace qv::db
