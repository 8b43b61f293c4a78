#pragma once
// The statements every record class runs, written once: insert with the new ID, update of the
// row with an ID, counts, and deletes of a row with what hangs on it. Each takes the caller's
// connection or, when it is null, makes a temporary one for the call.

#include "charstring/CharString.h"
#include "mailstore/CDBsql.h"
#include "mailstore/CDBsqlColumn.h"

#include <initializer_list>
#include <span>

class CDBConnection;

namespace qv::db {

// INSERT INTO table (the columns) and the new row's ID into id; 1, or 0 with nothing stored.
int InsertRecord(CDBConnection* connection, const char* table, const char* idColumn,
                 std::span<CDBsqlColumn> columns, long* id);

// SELECT COUNT(*) FROM table, with up to two conditions column = value; 0 on failure.
long CountRecords(CDBConnection* connection, const char* table, const char* column = nullptr, long value = 0,
                  const char* column2 = nullptr, long value2 = 0);

// Runs "DELETE ... WHERE key = ?" statements with the one key value, in order, as one unit.
int DeleteWithKey(CDBConnection* connection, std::initializer_list<const char*> statements, long key);

// UPDATE table SET column = ?, ... WHERE idColumn = ?: add the columns, then Run. Run gives 0
// also when no row has the ID, and when a text was too long for its column.
class RecordUpdate {
public:
    explicit RecordUpdate(const char* table);
    RecordUpdate(const RecordUpdate&) = delete;
    RecordUpdate& operator=(const RecordUpdate&) = delete;

    void Long(const char* column, long value);
    void Text(const char* column, const CharString* value);
    int Run(CDBConnection* connection, const char* idColumn, long id);

private:
    CDBsql m_builder;
    CharString m_sql;
    bool m_first = true;
};

} // namespace qv::db
