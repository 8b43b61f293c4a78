#pragma once
// Deleting stored headers with everything that hangs on them: address links, addresses,
// received records, parts and their parameters, then the header rows. The schema's foreign
// keys cascade the same way; deleting explicitly keeps a database without them clean too.

#include "mailstore/CDBConnection.h"
#include "mailstore/DBValue.h"

#include <span>

namespace qv::db {

// Deletes the EMailHeader rows matched by headerCondition (SQL with "?" markers for values,
// e.g. "msgID = ?") and their dependent rows, on the caller's connection and inside the
// caller's transaction. 1, or 0 (logged) when a statement fails.
int DeleteHeaderRows(CDBConnection* connection, const char* headerCondition, std::span<const DBValue> values);

} // namespace qv::db
