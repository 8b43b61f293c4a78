#pragma once
// Which mail store a connection reached: the ID the store holds itself, in its table
// StoreIdentity, beside the count of the relay's starts on it.
//
// The data source "Quorvex" may be pointed at another database and back again; a database may be
// replaced in its place (a file moved aside and a new one made, a PostgreSQL database dropped and
// made again, an older backup copied in); and one database may be reached by several names (a
// path spelled otherwise or through a link; localhost, 127.0.0.1 or the Unix socket). The message
// folders of the installation then hold the files of more than one store, and the journals beside
// the store (the fetcher's "UidList.jnl", the local POP3 server's "PopDeleted.jnl") the lines of
// more than one. The start-up sweeps of those folders (SweepRecord) and the journals tell stores
// apart by this ID, not by where a store is:
//   - a new database holds a new ID (the schema makes one, mailstore/schema/*.sql), so it is
//     another store wherever it is;
//   - one database holds one ID, whatever name reaches it;
//   - a copy of a store holds its ID too. The count of starts tells a restored older copy from
//     the store it was copied from: each start counts itself in the store, and the records of the
//     sweeps note the count each start saw. A store whose count is not past what the records
//     noted for its ID is an older copy: it gets an ID of its own at that start (StartOnStore);
//   - a store made before IDs gets one at its first start, and takes as its own, once, the
//     records and journal lines that earlier relays wrote under the identities they gave it (its
//     driver, server, database and user: EarlierStoreForms).
//
// The table, one row: StoreIdentity (ID VARCHAR(64) NOT NULL PRIMARY KEY, starts BIGINT NOT NULL
// DEFAULT 0). A role that may not make the table or write its row still starts: the store then
// has no ID ("", a store nothing can be told of) or is not counted (no older copy is told
// apart), and StoreStart::problem says why and how to mend it.

#include <string>
#include <vector>

class CDBConnection;

// The ID the store holds, as a line of text without blanks; "" when the connection has no store
// or the store holds no ID (a store made before IDs, before its first start).
std::string StoreIdentity(CDBConnection& db);
// The store's count of starts; 0 when it has none or it cannot be read.
long long StoreStarts(CDBConnection& db);

// The identities earlier relays gave the store of the connection, made of where it is: the DBMS,
// the server, the database and the user the driver reports, joined by blanks, and for PostgreSQL
// the server's port (as inet_server_port() gave it, "" over the Unix socket), or its port setting
// and its cluster's system identifier. Each once, without "".
std::vector<std::string> EarlierStoreForms(CDBConnection& db);

// What StartOnStore found and did.
struct StoreStart {
    std::string store;                // the ID this start uses; "" when the store has none
    long long starts = 0;             // its count of starts with this one; 0: not counted
    std::vector<std::string> adopted; // its earlier identities, taken as its own (the start that made its ID)
    std::string copyOf;               // an older copy of that store: store is the copy's own new ID
    std::string problem;              // why it has no ID, is not counted or kept the ID of what it is a copy of
};

// Counts this start in the store of db. A store without an ID gets one first, and the records of
// the sweeps in messagesFolder written under its earlier identities become its own (the caller
// renames the journals' lines: StoreStart::adopted). A store whose count is not past what those
// records noted for its ID is an older copy of that store, and gets an ID of its own.
StoreStart StartOnStore(CDBConnection& db, const std::string& messagesFolder);
