#include "printing/ruleengine/MatchBody.h"

#include "mailstore/CDBEMailContentIDIterator.h"
#include "mailstore/CDBFldIDIterator.h"
#include "mailstore/CEMailContent.h"
#include "mailstore/CEMailHeader.h"
#include "popfetch/TextFile.h"
#include "printing/ruleengine/HtmlTextExtractor.h"
#include "printing/ruleengine/MatchText.h"
#include "printing/ruleengine/RuleEngineHost.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace qv::rules {

namespace {

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The IDs of the message's header rows in database order. Read before the parts are walked, so
// that only one cursor of the connection is open at a time.
std::vector<long> HeaderIDs(CDBConnection* connection, long messageID)
{
    std::vector<long> ids;
    long id = 0;
    CDBFldIDIterator headers(connection, 1, eDBCLong, &id, sizeof id, CEMailHeader::GetDBTableName(),
                             CEMailHeader::GetDBColNameID(), CEMailHeader::GetDBColNameMsgID(), messageID);
    while (headers.Next())
        ids.push_back(id);
    return ids;
}

// The bytes to compare: the file's contents, or an HTML part's text. False (logged) when there
// is nothing to compare.
bool ReadComparable(const std::string& path, bool html, std::string* text, const RuleEngineHost& host)
{
    if (html) {
        // An HTML part that holds only tags has no text: reported as unable to be opened.
        *text = HtmlTextExtractor(path).Text();
        if (text->empty())
            host.Log(kLogError, "Unable to open message body file " + path + "\n");
        return !text->empty();
    }
    const DWORD rc = qv::files::ReadWholeFile(path, text);
    if (rc == ERROR_SUCCESS && !text->empty())
        return true;
    const bool opened = rc == ERROR_SUCCESS || rc == ERROR_CANTREAD;
    host.Log(kLogError, (opened ? "Unable to read message body file " : "Unable to open message body file ") + path +
                            "\n");
    return false;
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
    std::string text;
    if (!ReadComparable(path, Contains(UpperExtension(path), "HTM"), &text, host))
        return false;
    return MatchText(text.c_str(), keyword, logic, host);
}

bool MatchBody(long messageID, const char* keyword, unsigned long logic, CDBConnection* connection,
               const RuleEngineHost& host)
{
    if (logic == kLogicAlways)
        return true;
    const bool textPartsOnly = keyword && *keyword;
    for (long headerID : HeaderIDs(connection, messageID)) {
        CDBEMailContentIDIterator parts(connection, headerID);
        for (long partID = 0; parts.Next(partID);) {
            CEMailContent part(headerID, partID);
            if (!part.DBGet(connection))
                continue;
            const std::string path = part.GetDataCStr();
            const std::string extension = UpperExtension(path);
            if (textPartsOnly && !Contains(extension, "TXT") && !Contains(extension, "HTM"))
                continue;
            if (MatchBodyFile(path, keyword, logic, host))
                return true;
        }
    }
    return false;
}

} // namespace qv::rules
