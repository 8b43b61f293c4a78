#pragma once
// Several statements as one unit.

#include "mailstore/CDBConnection.h"

namespace qv::db {

// Runs work inside a transaction of its own (or the caller's open one): commits when work
// returns non-zero, else rolls back. Its result, or 0 when the transaction fails.
template <typename Work>
int InTransaction(CDBConnection* connection, Work work, DBIsolation isolation = DBIsolation::Default);

// A savepoint inside the connection's open transaction, by a name of the program's own (a plain
// SQL name): what is changed after it can be undone while the transaction's earlier changes
// stay. Rolling back to it undoes those changes and ends it; releasing it keeps them in the
// transaction. 1, or 0 (logged; also when no transaction is open).
int SetSavepoint(CDBConnection* connection, const char* name);
int ReleaseSavepoint(CDBConnection* connection, const char* name);
int RollbackToSavepoint(CDBConnection* connection, const char* name);

} // namespace qv::db

template <typename Work>
int qv::db::InTransaction(CDBConnection* connection, Work work, DBIsolation isolation)
{
    if (connection->IsInTransaction())
        return work() ? 1 : 0;
    if (!connection->DBBeginTransaction(isolation))
        return 0;
    if (!work()) {
        connection->DBRollbackTransaction();
        return 0;
    }
    return connection->DBCommitTransaction();
}
