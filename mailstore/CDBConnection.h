#pragma once
// CDBConnection: one ODBC connection to the data source of CDBEnvironment, logged on with its
// user name and password. The owner makes and destroys it; one thread uses it at a time
// (threads that work at once use connections of their own).
//
// A connection that cannot be made logs why and stays unconnected: its statements then fail
// (and log) without touching the database. Every failure is an Error line under the source
// "Database" with the driver's text and the statement's SQL; nothing is thrown. Values are never
// part of SQL text (see DBValue), so a logged statement holds no value and no password.
//
// SQLite connections also switch foreign keys on (the cascading deletes of the schema rely on
// them); the installed data source asks for the same with FKSupport=1.

#include "charstring/CharString.h"
#include "mailstore/DBTypes.h"
#include "mailstore/DBValue.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

class CDBsql;
class CDBStatement;

// The isolation of a transaction. Snapshot: the transaction sees the database as it was when
// its first statement began, plus its own changes (repeatable read, or serializable where a
// driver offers only that); CDBConnection::DBInsert relies on it.
enum class DBIsolation { Default, Snapshot };

class CDBConnection {
public:
    CDBConnection();
    // Rolls back an open transaction, disconnects, and frees the connection when the disconnect
    // succeeded.
    ~CDBConnection();
    CDBConnection(const CDBConnection&) = delete;
    CDBConnection& operator=(const CDBConnection&) = delete;

    void* GetEnv() const { return m_env; }
    void* GetDBC() const { return m_dbc; }
    bool IsConnected() const { return m_connected; }
    // The DBMS the driver names ("SQLite", "PostgreSQL"); "" when not connected.
    const std::string& GetDbmsName() const { return m_dbms; }

    // ---- Statements with "?" markers and their values, the one way to run SQL with values ----
    // Runs an INSERT, UPDATE, DELETE (or any statement whose rows are not wanted) with the values
    // bound to its markers in order. 1, or 0 (logged). rowsAffected, when given, receives the
    // driver's count of changed rows (-1 when it has none). SELECTs go through CDBStatement.
    // The statement of each text is prepared once and kept (see DBPrepared); on SQLite an
    // INSERT, UPDATE or DELETE whose count is not asked for is kept in a form the driver does not
    // compile again at each run (a WITH clause in front; the log names it in that form).
    int DBExecute(const char* sql, std::initializer_list<DBValue> values, long* rowsAffected = nullptr);
    int DBExecute(const char* sql, std::span<const DBValue> values = {}, long* rowsAffected = nullptr);
    // The statement a CDBsql built (its text and its values). A statement the builder refused
    // (a value too long for its column, already logged) is not run: 0.
    int DBExecute(const CharString& sql, const CDBsql& builder, long* rowsAffected = nullptr);

    // Runs an INSERT and reads the new row's ID into newID, as one unit: either the row is
    // stored and newID names it (1), or nothing is stored and newID is left alone (0, logged).
    // The ID is this row's own even while other connections insert: on SQLite and PostgreSQL it
    // is read through the identity the database assigned on this connection (last_insert_rowid,
    // the column sequence's currval), in whatever transaction; on another database it is the largest of the table's idColumn,
    // read inside the same snapshot transaction as the INSERT (IDs only grow). Inside a
    // transaction of the caller's, the insert joins it, and the caller ends it (on another
    // database that transaction must be a snapshot one).
    int DBInsert(const char* sql, std::initializer_list<DBValue> values, const char* table, const char* idColumn,
                 long* newID);
    int DBInsert(const char* sql, std::span<const DBValue> values, const char* table, const char* idColumn,
                 long* newID);
    int DBInsert(const CharString& sql, const CDBsql& builder, const char* table, const char* idColumn, long* newID);

    // The statement of sql, prepared at its first use on this connection and kept for the next
    // ones until the connection ends (or the statement fails: then it is prepared anew next
    // time), so that a statement run once per message is compiled once per connection. Run it
    // with ExecutePrepared, read its rows, and Close it before the text is asked for again.
    // Null (logged) when it cannot be prepared. Owned by the connection.
    CDBStatement* DBPrepared(const char* sql);
    // Forgets the kept statement of sql (after it failed).
    void DBForgetPrepared(const char* sql);
    // The kept statement of sql (DBPrepared), run with the values: read its rows and Close it
    // before the text is asked for again. Null (logged) when it cannot be prepared or run; a
    // statement that failed is forgotten, so the next run prepares it anew.
    CDBStatement* DBRunPrepared(const char* sql, std::span<const DBValue> values);
    // Whether a query run once per message is best run on a kept statement (CDBKeptQuery): false
    // when not connected, and on SQLite whose driver reads rows as they are fetched (see KeptForm
    // in the source).
    bool DBKeepsQueries() const { return m_connected && m_keepsStatements; }

    // ---- SQL text without values ----
    // Executes the text on a statement the caller allocated; 1, or 0 (logged).
    int DBExecuteQuery(void* statement, const CharString& sql);
    // Allocates a statement, executes the text, frees the statement.
    int DBExecuteSingleQuery(const CharString& sql);

    // Fetches the next row of the caller's statement and reads one column into the buffer; 1
    // when a row came and was read, 0 at the end (no log line) or on failure (logged). Integer
    // types (eDBCLong, eDBCSLong, eDBCDefault) are read as signed 32-bit numbers and stored to
    // fit the buffer's length (4 or 8 bytes); eDBCSBigInt likewise as 64-bit numbers. A text
    // longer than its buffer is cut to fit, with a Warning line.
    int DBGet(void* statement, unsigned int column, int cType, void* buffer, int length);

    // Row counts; 0 when anything fails (logged).
    long DBGetRowCount(const char* table);
    // Up to three conditions column = value; a null column ends the list.
    long DBGetRowCountMatchLong(const char* table, const char* column1, long value1, const char* column2 = nullptr,
                                long value2 = 0, const char* column3 = nullptr, long value3 = 0);
    // One condition column = text; the statement's text (with its marker) is left in sql.
    long DBGetRowCountMatchText(CharString& sql, const char* table, const char* column, const CharString& text);

    // Lets this connection's commits return before they are on disk: each survives a crash of
    // the program at once and a crash of the machine once the next synced commit or checkpoint
    // is written; a crash of the machine may lose the last ones, never half of one (SQLite in
    // write-ahead-log mode, PostgreSQL's asynchronous commit; elsewhere nothing changes). Only
    // for work that is done again when it is lost, such as parsing a message that is still new.
    // 1, or 0 (logged).
    int DBDeferCommitSync();

    // ---- Transactions (the connection otherwise commits every statement by itself) ----
    // 0 when one is open already.
    int DBBeginTransaction(DBIsolation isolation = DBIsolation::Default);
    int DBCommitTransaction();
    int DBRollbackTransaction();
    bool IsInTransaction() const { return m_inTransaction; }

    // ---- ODBC calls on this connection's handles: 1 for a result of 0 or above, else 0 and
    // the driver's text in the log ----
    int AllocStmt(void** statement);
    int BindCol(void* statement, unsigned short column, short cType, void* buffer, long length, long* indicator);
    int BindParameter(void* statement, unsigned short number, short ioType, short cType, short sqlType,
                      unsigned long columnSize, short digits, void* value, long length, long* indicator);
    int Cancel(void* statement);
    int ColAttributes(void* statement, unsigned short column, unsigned short field, char* text, short textSize,
                      short* textLength, long* number);
    int DescribeCol(void* statement, unsigned short column, char* name, short nameSize, short* nameLength,
                    short* sqlType, unsigned long* columnSize, short* digits, short* nullable);
    // The diagnostic text of the statement (of the connection when statement is null) into text.
    int Error(void* statement, CharString* text);
    int ExecDirect(void* statement, const char* sql);
    int Execute(void* statement);
    int FreeStmt(void* statement, unsigned short option);
    int GetCursorName(void* statement, char* name, short size, short* length);
    int SetCursorPos(void* statement, unsigned long row, unsigned short operation, unsigned short lock);
    int NumResultCols(void* statement, short* count);
    int Prepare(void* statement, const char* sql);
    int RowCount(void* statement, long* count);
    int SetCursorName(void* statement, const char* name);
    int SetConnectOption(long option, std::intptr_t value);
    // Ends the open transaction: commit when commit is true, else roll back.
    int Transact(bool commit);
    // Logs a failure only when logErrors is non-zero.
    int GetData(void* statement, unsigned short column, short cType, void* buffer, long length, long* outLength,
                unsigned char logErrors);
    // 1 when a row came; 0 at the end of the rows (no log line) or on an error (logged). *atEnd
    // (when given) tells the two apart: true only when the rows have all been read.
    int Fetch(void* statement, bool* atEnd = nullptr);

    // Reads a whole text column of the current row, whatever its length; NULL reads as "" with
    // isNull set. 1, or 0 (logged).
    int GetText(void* statement, unsigned short column, std::string* text, bool* isNull = nullptr);
    // Reads an integer column of the current row as a signed 32-bit (bits 32) or 64-bit number;
    // NULL reads as 0 with isNull set. 1, or 0 (logged).
    int GetInteger(void* statement, unsigned short column, int bits, std::int64_t* value, bool* isNull = nullptr);

    // Logs a failed ODBC call (the driver's text, the statement's SQL when given); returns 0.
    // rc 0 or above logs nothing and returns 1. A failure of the database itself is noted (see
    // DBStoreFailed).
    int CheckResult(short rc, const char* call, void* statement, const char* sql = nullptr);

    // Whether a call failed, since the last DBClearStoreFailure, because of the database itself
    // (busy or locked past the time-out, full, out of memory, unreadable, the connection lost)
    // rather than because of what a statement held: work that met it may succeed later.
    bool DBStoreFailed() const { return m_storeFailed; }
    void DBClearStoreFailure() { m_storeFailed = false; }

private:
    void Connect();
    // The value of an SQLite pragma in lower case; "" when it cannot be read.
    std::string SqlitePragma(const char* name);
    int RequireConnection(const char* what);
    int EndTransaction(bool commit);
    int ReadNewID(const char* table, const char* idColumn, long* id);
    // Whether the database tells each connection the identity it assigned last (SQLite,
    // PostgreSQL), so that reading a new row's ID needs no snapshot.
    bool HasOwnIdentity() const;
    std::string HidePassword(std::string text) const;

    void* m_env = nullptr;
    void* m_dbc = nullptr;
    bool m_connected = false;
    // False on SQLite whose driver reads rows as they are fetched (KeptForm).
    bool m_keepsStatements = true;
    bool m_inTransaction = false;
    bool m_storeFailed = false;
    long m_defaultIsolation = 0;
    bool m_isolationChanged = false;
    std::string m_dbms;
    std::string m_password; // only to keep it out of logged driver texts
    // The kept statements by their text (DBPrepared); freed before the connection is.
    std::unordered_map<std::string, std::unique_ptr<CDBStatement>> m_prepared;
};
