#include "mailstore/CDBKeptQuery.h"

#include "mailstore/CDBConnection.h"

CDBKeptQuery::CDBKeptQuery(CDBConnection* connection, const char* sql, std::initializer_list<DBValue> values)
    : CDBKeptQuery(connection, sql, std::span<const DBValue>(values.begin(), values.size()))
{
}

CDBKeptQuery::CDBKeptQuery(CDBConnection* connection, const char* sql, std::span<const DBValue> bound)
    : m_sql(sql ? sql : "")
{
    if (connection && connection->DBKeepsQueries()) {
        CDBStatement* kept = connection->DBPrepared(m_sql.c_str());
        if (kept && kept->ExecutePrepared(bound)) {
            m_statement = kept;
            m_kept = m_ran = true;
            return;
        }
        // Logged; prepared anew next time.
        connection->DBForgetPrepared(m_sql.c_str());
        m_own = std::make_unique<CDBStatement>(connection);
        m_statement = m_own.get();
        return;
    }
    // A statement of its own fails and logs as any, on a null or unconnected connection too.
    m_own = std::make_unique<CDBStatement>(connection);
    m_statement = m_own.get();
    m_ran = m_statement->Execute(m_sql.c_str(), bound);
}

CDBKeptQuery::~CDBKeptQuery()
{
    if (m_kept)
        m_statement->Close();
}
