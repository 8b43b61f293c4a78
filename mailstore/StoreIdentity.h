#pragma once
// Which database a connection reached, as a line of text that tells one mail store from another.
//
// The data source "Quorvex" may be pointed at another database and back again, and the message
// folders of the installation then hold the files of more than one store. The start-up sweeps of
// those folders (SweepRecord) use this text to tell which store's run left a file behind, and the
// journals kept beside the store (the fetcher's "UidList.jnl", the local POP3 server's
// "PopDeleted.jnl") to apply their lines only to the store that wrote them.

#include <string>

class CDBConnection;

// The DBMS, the server, the database and the user the driver reports, joined by blanks, without
// line breaks; for PostgreSQL also the server's port setting and its cluster's system identifier,
// as the server reports them (the same over TCP and over the Unix socket). A SQLite store is its
// database file, a PostgreSQL store a database of a cluster. "" when the connection has none (not
// connected, the driver reports no database, a PostgreSQL server that does not say its port).
std::string StoreIdentity(CDBConnection& db);
