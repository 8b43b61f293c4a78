#include "printing/ruleengine/MatchBody.h"

#include "mailstore/CDBKeptQuery.h"
#include "mailstore/CEMailContentParameter.h"
#include "printing/ruleengine/RuleEngineHost.h"

#include <algorithm>
#include <cctype>

namespace qv::rules {

namespace {

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

std::string UpperExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension;
}

bool MatchBodyFile(const std::string& path, const char* keyword, unsigned long logic, const RuleEngineHost& host)
{
    const BodyKeyword prepared(keyword, logic);
    std::vector<char> contains;
    const ScanResult result = ScanBodyFile(path, Contains(UpperExtension(path), "HTM"), {&prepared, 1}, &contains);
    if (result != ScanResult::Compared) {
        host.Log(kLogError, ScanFailureText(result, path));
        return false;
    }
    return prepared.Answer(contains[0] != 0, host);
}

MessageBody::MessageBody(long messageID, CDBConnection* connection, std::vector<BodyKeyword> keywords)
    : m_messageID(messageID), m_connection(connection), m_keywords(std::move(keywords))
{
}

void MessageBody::ReadParts()
{
    m_partsRead = true;
    // Every header's parts in stored order, as the headers and their parts were stored, each
    // with the first charset its Content-Type names.
    CDBKeptQuery query(m_connection,
                       "SELECT c.data, (SELECT p.data FROM EMailContentParameter p WHERE p.contentID = c.ID "
                       "AND p.parameterType = ? AND p.attributeType = ? AND p.data <> '' ORDER BY p.ID LIMIT 1) "
                       "FROM EMailContent c JOIN EMailHeader h ON h.ID = c.hdrID "
                       "WHERE h.msgID = ? ORDER BY h.ID, c.ID",
                       {static_cast<long>(eListContentType), static_cast<long>(eAttributeCharset), m_messageID});
    if (!query.Ran())
        return;
    CDBStatement& rows = query.Rows();
    while (rows.Fetch()) {
        Part part;
        if (!rows.GetText(1, &part.path))
            continue;
        if (!rows.GetText(2, &part.charset))
            part.charset.clear();
        const std::string extension = UpperExtension(part.path);
        part.html = Contains(extension, "HTM");
        part.text = part.html || Contains(extension, "TXT");
        m_parts.push_back(std::move(part));
    }
}

void MessageBody::Scan(Part& part)
{
    // Only an empty keyword looks at a part that is not text, and it finds nothing in any.
    part.result = ScanBodyFile(part.path, part.html, part.text ? m_keywords : m_empty, &part.contains,
                               part.text ? part.charset : std::string());
    part.contains.resize(m_keywords.size(), 0);
    part.scanned = true;
}

bool MessageBody::MatchBody(std::size_t keyword, const RuleEngineHost& host)
{
    const BodyKeyword& wanted = m_keywords.at(keyword);
    if (wanted.Logic() == kLogicAlways)
        return true;
    if (!m_partsRead)
        ReadParts();
    const bool textPartsOnly = wanted.HasKeyword();
    const bool lacks = wanted.Logic() == kLogicLacksNoCase;
    bool compared = false; // a part was read and compared
    for (Part& part : m_parts) {
        if (textPartsOnly && !part.text)
            continue;
        if (!part.scanned)
            Scan(part);
        if (part.result != ScanResult::Compared) {
            host.Log(kLogError, ScanFailureText(part.result, part.path));
            continue;
        }
        compared = true;
        const bool contains = part.contains[keyword] != 0;
        if (!lacks) {
            if (wanted.Answer(contains, host))
                return true;
            continue;
        }
        // "Does not contain" holds for the message only when no part contains the keyword.
        if (contains)
            return false;
        if (wanted.Needle().empty())
            break; // an empty keyword is in no part
    }
    return lacks && compared;
}

} // namespace qv::rules
