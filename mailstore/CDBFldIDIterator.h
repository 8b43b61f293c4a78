#pragma once
// CDBFldIDIterator: a cursor over one column of one SELECT (up to three conditions
// column = value), read row by row into the caller's buffer. The connection must stay open
// while the cursor lives.
//
//     long headerID = 0;
//     CDBFldIDIterator headers(conn, 1, eDBCLong, &headerID, sizeof headerID, "EMailHeader", "ID", "msgID", msgID);
//     while (headers.Next()) ...
//
// Integer columns are read as signed 32-bit numbers into a buffer of 4 or 8 bytes, whatever
// type of the three integer kinds the caller names (see CDBConnection::DBGet).

#include "mailstore/CDBStatement.h"
#include "mailstore/DBTypes.h"

class CDBConnection;

class CDBFldIDIterator {
public:
    CDBFldIDIterator(CDBConnection* connection, unsigned int column, int cType, void* buffer, int length,
                     const char* table, const char* columns, const char* column1 = nullptr, long value1 = 0,
                     const char* column2 = nullptr, long value2 = 0, const char* column3 = nullptr,
                     long value3 = 0);
    CDBFldIDIterator(const CDBFldIDIterator&) = delete;
    CDBFldIDIterator& operator=(const CDBFldIDIterator&) = delete;

    // The next row's column into the buffer: 1 per row, 0 at the end or on failure.
    int Next();

private:
    CDBConnection* m_connection;
    CDBStatement m_statement;
    bool m_ok = false;
    unsigned int m_column;
    int m_cType;
    void* m_buffer;
    int m_length;
};
