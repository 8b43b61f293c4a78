#pragma once
// The cursor under the ID iterators of the records: the first column of a SELECT, read row by
// row as a signed 32-bit ID.

#include "mailstore/CDBStatement.h"
#include "mailstore/CDBsql.h"

namespace qv::db {

class IDCursor {
public:
    IDCursor(CDBConnection* connection, const CharString& sql, const CDBsql& builder) : m_statement(connection)
    {
        m_ok = connection && m_statement.Execute(sql, builder) == 1;
    }

    IDCursor(CDBConnection* connection, const char* sql, std::initializer_list<DBValue> values)
        : m_statement(connection)
    {
        m_ok = connection && m_statement.Execute(sql, values) == 1;
    }
    IDCursor(const IDCursor&) = delete;
    IDCursor& operator=(const IDCursor&) = delete;

    // 1 and the next ID; 0 at the end or on failure, with id unchanged.
    int Next(long& id)
    {
        std::int32_t value = 0;
        if (!m_ok || !m_statement.Fetch() || !m_statement.GetInt32(1, &value)) {
            m_ok = false;
            return 0;
        }
        id = value;
        return 1;
    }

private:
    CDBStatement m_statement;
    bool m_ok = false;
};

} // namespace qv::db
