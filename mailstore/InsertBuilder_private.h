#pragma once
// Builds the INSERT of a record's columns in one call.

#include "mailstore/CDBsql.h"

#include <span>

namespace qv::db {

// INSERT INTO table (the columns' names) VALUES (their markers) into sql, values in builder.
// 0 when a value was refused (too long for its column).
inline int BuildInsert(CDBsql& builder, CharString& sql, const char* table, std::span<CDBsqlColumn> columns)
{
    builder.DBInsertBeginQuery(sql, table);
    for (CDBsqlColumn& column : columns)
        builder.DBInsertAddColToQuery(&column);
    return builder.DBInsertEndQuery(sql);
}

} // namespace qv::db
