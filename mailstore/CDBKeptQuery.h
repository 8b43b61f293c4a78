#pragma once
// CDBKeptQuery: a query run on the statement its connection keeps prepared for its text
// (CDBConnection::DBPrepared), for a query run once per message: compiled once per connection,
// not at every run. Read its rows through Rows() when Ran():
//
//     CDBKeptQuery query(connection, "select count(*) from EMailHeader where msgID = ?", {id});
//     if (query.Ran() && query.Rows().Fetch()) { query.Rows().GetLong(1, &count); ... }
//
// The statement is closed when the object goes, and forgotten when it did not run (the next run
// prepares it anew). One object per text and connection at a time, and no other statement run
// on the connection while it lives (a text new to the connection may make it start its kept
// statements afresh): read the rows, then go on. Where the connection keeps no queries
// (CDBConnection::DBKeepsQueries) the query runs on a statement of its own.

#include "mailstore/CDBStatement.h"
#include "mailstore/DBValue.h"

#include <initializer_list>
#include <memory>
#include <span>

class CDBConnection;

class CDBKeptQuery {
public:
    CDBKeptQuery(CDBConnection* connection, const char* sql, std::initializer_list<DBValue> values);
    CDBKeptQuery(CDBConnection* connection, const char* sql, std::span<const DBValue> values);
    ~CDBKeptQuery();
    CDBKeptQuery(const CDBKeptQuery&) = delete;
    CDBKeptQuery& operator=(const CDBKeptQuery&) = delete;

    bool Ran() const { return m_ran; }
    // The statement's rows (valid while this object lives).
    CDBStatement& Rows() { return m_kept ? *m_kept : *m_own; }

private:
    CDBStatement* m_kept = nullptr;      // the connection's, when it ran on it
    std::unique_ptr<CDBStatement> m_own; // otherwise
    bool m_ran = false;
};
