#include "mailstore/StoreIdentity.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/Odbc_private.h"

#include <algorithm>

namespace {

// The one text a query answers; "" when it answers none.
std::string QueryText(CDBConnection& db, const char* sql)
{
    CDBStatement query(&db);
    std::string text;
    if (!query.Execute(sql) || !query.Fetch() || !query.GetText(1, &text))
        return {};
    return text;
}

// Which cluster of PostgreSQL servers the connection reached, as the server itself says: its
// port setting (also over the Unix socket, where the connection has no port) and the system
// identifier the cluster was made with (PostgreSQL 9.6 and later; a copy of the cluster's files
// keeps it). "" when not even the port can be read.
std::string PostgresCluster(CDBConnection& db)
{
    std::string cluster = QueryText(db, "SELECT current_setting('port')");
    if (cluster.empty())
        return {};
    const std::string system = QueryText(db, "SELECT CAST(system_identifier AS VARCHAR(24)) FROM pg_control_system()");
    if (!system.empty())
        cluster.append(1, ' ').append(system);
    return cluster;
}

} // namespace

std::string StoreIdentity(CDBConnection& db)
{
    if (!db.IsConnected())
        return {};
    using qv::odbc::InfoItem;
    const std::string database = qv::odbc::InfoText(db.GetDBC(), InfoItem::DatabaseName);
    if (database.empty())
        return {};
    std::string identity = db.GetDbmsName();
    for (const std::string& item : {qv::odbc::InfoText(db.GetDBC(), InfoItem::ServerName), database,
                                    qv::odbc::InfoText(db.GetDBC(), InfoItem::UserName)})
        identity.append(1, ' ').append(item);
    if (db.GetDbmsName() == "PostgreSQL") {
        // Two clusters of one machine may each hold a database of the same name for the same user.
        const std::string cluster = PostgresCluster(db);
        if (cluster.empty())
            return {};
        identity.append(1, ' ').append(cluster);
    }
    std::replace_if(identity.begin(), identity.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return identity;
}
