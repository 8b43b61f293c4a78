#pragma once
// CDBBase: the base of every record class, with the routines that read or write one column of
// one row and the array of IDs a record hands out. Each routine takes the connection first (null:
// a temporary connection for the call, as everywhere in the records) and returns 1 on success,
// 0 otherwise (failures are logged by the connection). Texts are read whole, whatever their
// length.

#include "charstring/CharString.h"
#include "mailstore/DBTypes.h"

#include <vector>

class CDBConnection;
class CDBsql;

class CDBBase {
public:
    CDBBase(const CDBBase&) = delete;
    CDBBase& operator=(const CDBBase&) = delete;

protected:
    CDBBase() = default;
    // Not virtual: records are never deleted through a CDBBase pointer.
    ~CDBBase() = default;

    // Reads table.column of the row where idColumn = id (and column2 = value2 when column2 is
    // given). out is emptied (or 0) first; a missing row leaves it so and gives 0.
    int mb_DBGetTextColumnOnID(CDBConnection* connection, const char* table, const char* column, CharString* out,
                               const char* idColumn, long id, const char* column2 = nullptr, long value2 = 0);
    int mb_DBGetLongColumnOnID(CDBConnection* connection, const char* table, const char* column, long* out,
                               const char* idColumn, long id, const char* column2 = nullptr, long value2 = 0);
    int mb_DBGetIntColumnOnID(CDBConnection* connection, const char* table, const char* column, int* out,
                              const char* idColumn, long id, const char* column2 = nullptr, long value2 = 0);
    int mb_DBGetTimeColumnOnID(CDBConnection* connection, const char* table, const char* column, DBTime* out,
                               const char* idColumn, long id, const char* column2 = nullptr, long value2 = 0);

    // UPDATE table SET column = value WHERE idColumn = id. 0 also when no row has that ID, and
    // for a null value. Records' own writers use these.
    int mb_DBUpdateTextDataOnID(CDBConnection* connection, const char* table, const char* column,
                                const CharString* value, const char* idColumn, long id);
    int mb_DBUpdateLongDataOnID(CDBConnection* connection, const char* table, const char* column, long value,
                                const char* idColumn, long id);
    int mb_DBUpdateTimeDataOnID(CDBConnection* connection, const char* table, const char* column,
                                const DBTime* value, const char* idColumn, long id);

    // The largest value of table.column into out (0 first); 1 when a value was read.
    int mb_DBGetMaxIDColumn(CDBConnection* connection, const char* table, const char* column, long* out);

    // The column of every matching row (up to three conditions column = value), kept as the
    // object's ID array until the next call, mb_DBFreeIDArray or the object's end; count
    // receives their number. Null (count 0) when there are none or the query fails.
    const long* mb_DBGetIDArray(CDBConnection* connection, long* count, const char* table, const char* column,
                                const char* column1 = nullptr, long value1 = 0, const char* column2 = nullptr,
                                long value2 = 0, const char* column3 = nullptr, long value3 = 0);
    void mb_DBFreeIDArray();

    // Runs the SELECT and reads one column of its first row into the buffer as
    // CDBConnection::DBGet does; 1 when the statement ran, whether or not a row came.
    int mb_GetFieldFromFirstMatch(CDBConnection* connection, unsigned int column, int cType, void* buffer,
                                  int length, const char* table, const char* columns, const char* column1 = nullptr,
                                  long value1 = 0, const char* column2 = nullptr, long value2 = 0,
                                  const char* column3 = nullptr, long value3 = 0);

private:
    // Selects table.column of the matching row and hands the statement, at its first row, to
    // read; 0 when the query fails or no row matches.
    template <typename Read>
    int ReadFirstRow(CDBConnection* connection, const char* table, const char* column, const char* idColumn, long id,
                     const char* column2, long value2, Read read);
    int RunUpdate(CDBConnection* connection, const CharString& sql, const CDBsql& builder);

    long m_idCount = 0;
    std::vector<long> m_ids;
};
