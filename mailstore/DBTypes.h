#pragma once
// Names for the ODBC numbers that MailStore's callers pass (C data types of a buffer, free
// options), so that no caller needs the ODBC headers: those declare Windows type names of their
// own that clash with platform/wintypes.h. The values are ODBC's own; Odbc.cpp checks them
// against the ODBC headers at compile time.

#include <cstdint>

// ODBC C data types of a caller's buffer.
enum DBCType : int {
    eDBCChar = 1,      // SQL_C_CHAR: text
    eDBCLong = 4,      // SQL_C_LONG: a 32-bit integer
    eDBCShort = 5,     // SQL_C_SHORT
    eDBCTime = 10,     // SQL_C_TIME: DBTime
    eDBCSLong = -16,   // SQL_C_SLONG: a signed 32-bit integer
    eDBCSBigInt = -25, // SQL_C_SBIGINT: a signed 64-bit integer
    eDBCDefault = 99,  // SQL_C_DEFAULT: read here as a 32-bit integer (see CDBConnection::DBGet)
};

// Options of CDBConnection::FreeStmt.
enum DBFreeOption : unsigned short {
    eDBClose = 0,       // SQL_CLOSE: ends the result set, keeps the statement
    eDBDrop = 1,        // SQL_DROP: frees the statement
    eDBUnbind = 2,      // SQL_UNBIND
    eDBResetParams = 3, // SQL_RESET_PARAMS
};

// An ODBC time of day (the layout of ODBC's TIME_STRUCT).
struct DBTime {
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
};
