#pragma once
// The widths of the text columns that have one in the installed schema (schema/*.sql), in
// bytes. A value longer than its column is refused before it reaches the database, with a log
// line: SQLite would store it whole and PostgreSQL would refuse it, and neither may cut it.
// Columns not listed here are unlimited (TEXT).

#include <cstddef>

namespace qv::db {

// Paths of the message, body and fragment files (the system's PATH_MAX).
inline constexpr std::size_t kPathColumnBytes = 4096;
// MIME type, subtype and transfer-encoding names (RFC 6838 allows 127 characters).
inline constexpr std::size_t kTokenColumnBytes = 255;

// The most bytes table.column holds; 0 when it has no limit. Names compare without case.
std::size_t ColumnLimit(const char* table, const char* column);

// True when a text of that many bytes fits table.column; otherwise logs the refusal.
bool FitsColumn(const char* table, const char* column, std::size_t bytes);

} // namespace qv::db
