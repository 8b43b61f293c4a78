#include "StoreRows.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBStatement.h"

#include <filesystem>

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

std::string StoredSummary(long msgID)
{
    CDBConnection connection;
    std::vector<std::pair<long, std::string>> headers;
    CDBStatement query(&connection);
    if (!query.Execute("select ID, subject, headerDateTime from EMailHeader where msgID = ? order by ID", {msgID}))
        return "<not readable>";
    while (query.Fetch()) {
        long id = 0, date = 0;
        std::string subject;
        query.GetLong(1, &id);
        query.GetText(2, &subject);
        query.GetLong(3, &date);
        headers.emplace_back(id, "header: " + subject + " | date " + std::to_string(date));
    }
    std::string summary;
    for (auto& [id, line] : headers) {
        std::string from;
        if (query.Execute("select a.name, a.address from EMailAddress a join EMailAddressType t on t.addressID = a.ID "
                          "where t.hdrID = ? and t.type = 2 order by a.ID",
                          {id})) {
            while (query.Fetch()) {
                std::string name, address;
                query.GetText(1, &name);
                query.GetText(2, &address);
                from += (from.empty() ? "" : ", ") + name + " <" + address + ">";
            }
        }
        summary += line.insert(line.find(" | date"), " | from " + from) + "\n";
        std::vector<std::pair<long, std::string>> parts;
        if (query.Execute("select ID, type, subtype, data from EMailContent where hdrID = ? order by ID", {id})) {
            while (query.Fetch()) {
                long part = 0;
                std::string type, subtype, path;
                query.GetLong(1, &part);
                query.GetText(2, &type);
                query.GetText(3, &subtype);
                query.GetText(4, &path);
                std::error_code error;
                const auto size = std::filesystem::file_size(path, error);
                parts.emplace_back(part, "part: " + type + "/" + subtype + " " +
                                             (error ? std::string("<no file>") : std::to_string(size)));
            }
        }
        for (auto& [part, text] : parts) {
            summary += text;
            // The names of the part (attributes 9 and 17).
            if (query.Execute("select attributeType, data from EMailContentParameter where contentID = ? and "
                              "attributeType in (9, 17) order by ID",
                              {part})) {
                while (query.Fetch()) {
                    long attribute = 0;
                    std::string value;
                    query.GetLong(1, &attribute);
                    query.GetText(2, &value);
                    summary += (attribute == 9 ? " name=" : " filename=") + value;
                }
            }
            summary += "\n";
        }
    }
    return summary;
}

} // namespace mainroad
