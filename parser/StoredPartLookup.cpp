#include "parser/StoredPartLookup.h"

#include "mailstore/CDBStatement.h"

#include <utility>

StoredPartLookup::StoredPartLookup(CDBConnection* connection, long headerID, std::string htmlPath)
    : m_connection(connection), m_headerID(headerID), m_htmlPath(std::move(htmlPath))
{
}

std::optional<LinkTarget> StoredPartLookup::Find(const std::string& value)
{
    using Kind = LinkTarget::Kind;
    std::string data;
    for (const char* column : {"contentid", "contentlocation"}) {
        Answer answer = DataWhere(column, value, &data);
        if (answer != Answer::NotFound)
            return answer == Answer::Found ? std::optional<LinkTarget>({Kind::StoredFile, data}) : std::nullopt;
    }
    Answer answer = DataByBaseAndLocation(value, &data);
    if (answer != Answer::NotFound)
        return answer == Answer::Found ? std::optional<LinkTarget>({Kind::StoredFile, data}) : std::nullopt;
    if (!ReadBases() || !m_htmlPartFound)
        return std::nullopt;
    std::optional<std::string> bases[] = {m_htmlBase, m_messageBase};
    for (const std::optional<std::string>& base : bases) {
        if (!base)
            continue;
        answer = DataWhere("contentlocation", *base + value, &data);
        if (answer != Answer::NotFound)
            return answer == Answer::Found ? std::optional<LinkTarget>({Kind::StoredFile, data}) : std::nullopt;
    }
    if (value.starts_with("http:"))
        return LinkTarget{Kind::Address, value};
    if (!m_htmlBase.empty())
        return LinkTarget{Kind::Address, m_htmlBase + value};
    if (m_messageBase && !m_messageBase->empty())
        return LinkTarget{Kind::Address, *m_messageBase + value};
    return LinkTarget{Kind::Address, "this_message:/" + value};
}

StoredPartLookup::Answer StoredPartLookup::DataWhere(const char* column, const std::string& value, std::string* data)
{
    // The column name is one of two fixed names; every value is bound.
    std::string sql = std::string("SELECT data FROM EMailContent WHERE ") + column +
                      " = ? AND hdrID = ? AND parentHTMLfile = ? ORDER BY ID";
    CDBStatement query(m_connection);
    if (!query.Execute(sql.c_str(), {value, m_headerID, m_htmlPath}))
        return Answer::Failed;
    if (!query.Fetch())
        return Answer::NotFound;
    return query.GetText(1, data) ? Answer::Found : Answer::Failed;
}

StoredPartLookup::Answer StoredPartLookup::DataByBaseAndLocation(const std::string& value, std::string* data)
{
    CDBStatement query(m_connection);
    if (!query.Execute("SELECT contentbase, contentlocation, data FROM EMailContent WHERE hdrID = ? ORDER BY ID",
                       {m_headerID}))
        return Answer::Failed;
    bool first = true;
    while (query.Fetch()) {
        if (std::exchange(first, false))
            continue;
        std::string base, location;
        if (!query.GetText(1, &base) || !query.GetText(2, &location))
            return Answer::Failed;
        // A part without a location names nothing.
        if (!location.empty() && base + location == value)
            return query.GetText(3, data) ? Answer::Found : Answer::Failed;
    }
    return Answer::NotFound;
}

bool StoredPartLookup::ReadBases()
{
    if (m_basesRead)
        return true;
    CDBStatement html(m_connection);
    if (!html.Execute("SELECT contentbase FROM EMailContent WHERE hdrID = ? AND LOWER(subtype) = 'html' ORDER BY ID",
                      {m_headerID}))
        return false;
    m_htmlPartFound = html.Fetch() == 1;
    if (m_htmlPartFound && !html.GetText(1, &m_htmlBase))
        return false;
    CDBStatement header(m_connection);
    if (!header.Execute("SELECT contentbase FROM EMailHeader WHERE ID = ?", {m_headerID}))
        return false;
    if (header.Fetch()) {
        std::string base;
        if (!header.GetText(1, &base))
            return false;
        m_messageBase = base;
    }
    m_basesRead = true;
    return true;
}
