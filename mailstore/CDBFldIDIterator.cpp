#include "mailstore/CDBFldIDIterator.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBsql.h"

CDBFldIDIterator::CDBFldIDIterator(CDBConnection* connection, unsigned int column, int cType, void* buffer,
                                   int length, const char* table, const char* columns, const char* column1,
                                   long value1, const char* column2, long value2, const char* column3, long value3)
    : m_connection(connection),
      m_statement(connection),
      m_column(column),
      m_cType(cType),
      m_buffer(buffer),
      m_length(length)
{
    CharString sql;
    CDBsql builder;
    builder.DBSelectQuery(sql, table, columns, column1, value1, column2, value2, column3, value3);
    m_ok = m_statement.Execute(sql, builder) == 1;
}

int CDBFldIDIterator::Next()
{
    if (!m_ok)
        return 0;
    return m_connection->DBGet(m_statement.GetHandle(), m_column, m_cType, m_buffer, m_length);
}
