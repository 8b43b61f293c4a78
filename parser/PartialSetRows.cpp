// Reading the stored fragments of message/partial sets.

#include "mailstore/CDBStatement.h"
#include "mailstore/CMsg.h"
#include "parser/PartialSets_private.h"


namespace qv::mime {

bool ReadNewSetIds(CDBConnection* connection, std::vector<std::string>* ids)
{
    CDBStatement query(connection);
    if (!query.Execute("SELECT h.partialID FROM EMailHeader h JOIN Message m ON m.ID = h.msgID "
                       "WHERE h.subtype = 'partial' AND h.partialnumber = 1 AND m.state = ? "
                       "GROUP BY h.partialID ORDER BY MIN(h.ID)",
                       {static_cast<long>(eStateParsed)}))
        return false;
    std::string id;
    while (query.Fetch()) {
        if (!query.GetText(1, &id))
            return false;
        ids->push_back(id);
    }
    return true;
}

bool ReadFragments(CDBConnection* connection, const std::string& id, std::vector<FragmentRow>* rows)
{
    CDBStatement query(connection);
    if (!query.Execute("SELECT h.msgID, h.ID, h.partialnumber, h.partialtotal, m.state, h.partialfilename, m.data "
                       "FROM EMailHeader h JOIN Message m ON m.ID = h.msgID "
                       "WHERE h.partialID = ? AND h.subtype = 'partial' ORDER BY h.partialnumber, h.ID",
                       {id}))
        return false;
    while (query.Fetch()) {
        FragmentRow row;
        bool ok = query.GetLong(1, &row.msgID) && query.GetLong(2, &row.headerID) && query.GetLong(3, &row.number) &&
                  query.GetLong(4, &row.total) && query.GetLong(5, &row.state) &&
                  query.GetText(6, &row.fragmentFile) && query.GetText(7, &row.messageFile);
        if (!ok)
            return false;
        rows->push_back(std::move(row));
    }
    return true;
}

std::vector<const FragmentRow*> CompleteSet(const std::vector<FragmentRow>& rows)
{
    const FragmentRow* first = nullptr;
    for (const FragmentRow& row : rows) {
        if (row.number == 1) {
            first = &row;
            break;
        }
    }
    // More fragments than rows can never be complete (and a huge total is not walked).
    if (!first || first->total < 1 || static_cast<std::size_t>(first->total) > rows.size())
        return {};
    std::vector<const FragmentRow*> set;
    std::size_t at = 0;
    for (long number = 1; number <= first->total; ++number) {
        while (at < rows.size() && rows[at].number < number)
            ++at;
        if (at == rows.size() || rows[at].number != number)
            return {};
        set.push_back(&rows[at]); // the first stored of a fragment fetched twice
    }
    return set;
}

} // namespace qv::mime
