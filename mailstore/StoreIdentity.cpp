#include "mailstore/StoreIdentity.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/Odbc_private.h"

#include <algorithm>

namespace {

// The port of the PostgreSQL server the connection reached; "" over a local socket or when it
// cannot be read. Two clusters of one machine may each hold a database of the same name.
std::string PostgresPort(CDBConnection& db)
{
    CDBStatement query(&db);
    std::string port;
    if (!query.Execute("SELECT CAST(inet_server_port() AS VARCHAR(8))") || !query.Fetch() ||
        !query.GetText(1, &port))
        return {};
    return port;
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
    if (db.GetDbmsName() == "PostgreSQL")
        identity.append(1, ' ').append(PostgresPort(db));
    std::replace_if(identity.begin(), identity.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return identity;
}
