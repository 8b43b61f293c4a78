#pragma once
// The ODBC driver manager's list of drivers. Kept apart from the platform layer's headers: the
// ODBC headers declare Windows-like types of their own.

namespace qv::setup {

// Whether the driver manager lists a driver of that name (compared without regard to case).
bool IsOdbcDriverRegistered(const char* name);

} // namespace qv::setup
