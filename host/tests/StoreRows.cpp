#include "StoreRows.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBStatement.h"

namespace mainroad {

std::vector<MessageRow> MessageRows()
{
    std::vector<MessageRow> rows;
    CDBConnection connection;
    CDBStatement query(&connection);
    if (!query.Execute("select ID, type, state, data from Message order by ID"))
        return rows;
    while (query.Fetch()) {
        MessageRow row;
        query.GetLong(1, &row.id);
        query.GetLong(2, &row.type);
        query.GetLong(3, &row.state);
        query.GetText(4, &row.path);
        rows.push_back(row);
    }
    return rows;
}

long RowCount(const std::string& table)
{
    CDBConnection connection;
    CDBStatement query(&connection);
    long count = -1;
    // The table names are the schema's own, never outside input.
    if (query.Execute(("select count(*) from " + table).c_str()) && query.Fetch())
        query.GetLong(1, &count);
    return count;
}

} // namespace mainroad
