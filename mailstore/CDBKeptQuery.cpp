#include "mailstore/CDBKeptQuery.h"

#include "mailstore/CDBConnection.h"

CDBKeptQuery::CDBKeptQuery(CDBConnection* connection, const char* sql, std::initializer_list<DBValue> values)
    : CDBKeptQuery(connection, sql, std::span<const DBValue>(values.begin(), values.size()))
{
}

CDBKeptQuery::CDBKeptQuery(CDBConnection* connection, const char* sql, std::span<const DBValue> bound)
{
    const bool keeps = connection && connection->DBKeepsQueries();
    if (keeps)
        m_kept = connection->DBRunPrepared(sql, bound); // a failure is logged; prepared anew next time
    if (m_kept) {
        m_ran = true;
        return;
    }
    // Also where the kept one failed: Rows() then is a statement that has none.
    m_own = std::make_unique<CDBStatement>(connection);
    // A statement of its own fails and logs as any, on a null or unconnected connection too.
    if (!keeps)
        m_ran = m_own->Execute(sql ? sql : "", bound);
}

CDBKeptQuery::~CDBKeptQuery()
{
    if (m_kept)
        m_kept->Close();
}
