#pragma once
// Which database a connection reached, as a line of text that tells one mail store from another.
//
// The data source "Quorvex" may be pointed at another database and back again, and the message
// folders of the installation then hold the files of more than one store. The start-up sweeps of
// those folders (SweepRecord) use this text to tell which store's run left a file behind.

#include <string>

class CDBConnection;

// The DBMS, the server, the database and the user the driver reports, and the server's port
// where the DBMS can say it (PostgreSQL), joined by blanks, without line breaks. A SQLite store
// is its database file, a PostgreSQL store a database of a server. "" when the connection has
// none (not connected, or the driver reports no database).
std::string StoreIdentity(CDBConnection& db);
