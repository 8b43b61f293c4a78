#pragma once
// CDBStatement: one statement of a connection, with the values of its "?" markers bound, and
// the rows it gives. The way to run a SELECT that has values:
//
//     CDBStatement query(&conn);
//     if (query.Execute("select sender_address, sender_name, subject from ruleview where message_id = ?", {id}) &&
//         query.Fetch()) {
//         query.GetText(1, &address); ...
//     }
//
// Failures are logged by the connection (see CDBConnection) and give 0. The statement is freed
// with the object. A statement made on a null or unconnected connection fails every call.

#include "charstring/CharString.h"
#include "mailstore/DBValue.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

class CDBConnection;
class CDBsql;

class CDBStatement {
public:
    explicit CDBStatement(CDBConnection* connection);
    ~CDBStatement();
    CDBStatement(const CDBStatement&) = delete;
    CDBStatement& operator=(const CDBStatement&) = delete;

    bool IsValid() const { return m_stmt != nullptr; }
    void* GetHandle() const { return m_stmt; }
    CDBConnection* GetConnection() const { return m_connection; }

    // Executes sql with the values bound to its markers in order, after ending any earlier
    // result. 1, or 0 (logged). A statement that changes no row is no failure.
    int Execute(const char* sql, std::initializer_list<DBValue> values);
    int Execute(const char* sql, std::span<const DBValue> values = {});
    // The text and values a CDBsql built; a statement the builder refused is not run (0).
    int Execute(const CharString& sql, const CDBsql& builder);

    // Prepares sql (its "?" markers unbound) to be run by ExecutePrepared as often as wanted,
    // after ending any earlier result. 1, or 0 (logged).
    int Prepare(const char* sql);
    // Runs the prepared statement with the values bound to its markers in order, after ending
    // any earlier result. 1, or 0 (logged); a statement that changes no row is no failure.
    int ExecutePrepared(std::span<const DBValue> values);

    // 1 when a row came; 0 at the end (no log line) or on failure (logged). A loop that must have
    // seen every row (before it removes what no row names) asks AtEnd() afterwards:
    //
    //     while (query.Fetch()) { ... }
    //     if (!query.AtEnd()) return false; // a read error, not the end of the rows
    int Fetch();
    // Whether the last Fetch answered 0 because every row had been read. False after a failed
    // Fetch (a driver that reads rows as they are fetched can fail half-way) and before any.
    bool AtEnd() const { return m_atEnd; }

    // Columns of the current row (1-based). NULL reads as 0 or "" with isNull set.
    int GetInt32(unsigned short column, std::int32_t* value, bool* isNull = nullptr);
    int GetLong(unsigned short column, long* value, bool* isNull = nullptr);
    // The whole text, whatever its length.
    int GetText(unsigned short column, std::string* text, bool* isNull = nullptr);
    int GetText(unsigned short column, CharString* text, bool* isNull = nullptr);

    // The rows changed by the last INSERT, UPDATE or DELETE; -1 when unknown.
    long RowCount();
    // Ends the current result and unbinds the values; the statement may be executed again (a
    // prepared one stays prepared).
    void Close();

private:
    // Storage of one bound value; its address must not move while the statement runs.
    struct Param {
        DBValue value;
        std::int32_t i32 = 0;
        std::int64_t i64 = 0;
        DBTime time;
        long indicator = 0;
    };
    int BindAll(std::span<const DBValue> values);
    int Bind(unsigned short number, Param& param);

    CDBConnection* m_connection = nullptr;
    void* m_stmt = nullptr;
    std::vector<Param> m_params;
    std::string m_sql; // for log lines
    bool m_atEnd = false;
};
