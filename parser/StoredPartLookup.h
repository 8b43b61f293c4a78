#pragma once
// StoredPartLookup: what a link of a stored HTML part names among the parts stored with it. The
// parts of one message are the EMailContent rows of its header; the pictures of an HTML part
// are those rows that name its file as their parent HTML file.
//
// A link value is tried, in this order, as:
//   1. the Content-ID of a picture of the page;
//   2. the Content-Location of a picture of the page;
//   3. the Content-Base and Content-Location of any part of the header but its first;
//   4. a location under the base of the header's first HTML part (no such part: the lookup
//      fails);
//   5. a location under the message's own Content-Base;
// and otherwise becomes an address: the value itself when it begins with "http:", else under
// the HTML part's base, else under the message's base, else "this_message:/" and the value.
// A statement that cannot run fails the lookup, so a page is never rewritten from half an
// answer.

#include "parser/HtmlLinkEdit.h"

#include <optional>
#include <string>

class CDBConnection;

class StoredPartLookup final : public LinkLookup {
public:
    // The connection must stay open while the lookup is used.
    StoredPartLookup(CDBConnection* connection, long headerID, std::string htmlPath);

    std::optional<LinkTarget> Find(const std::string& value) override;

private:
    enum class Answer { Found, NotFound, Failed };

    Answer DataWhere(const char* column, const std::string& value, std::string* data);
    Answer DataByBaseAndLocation(const std::string& value, std::string* data);
    // The bases, read once per page.
    bool ReadBases();

    CDBConnection* m_connection;
    long m_headerID;
    std::string m_htmlPath;
    bool m_basesRead = false;
    bool m_htmlPartFound = false;
    std::string m_htmlBase;
    std::optional<std::string> m_messageBase; // nullopt: the header row was not found
};
