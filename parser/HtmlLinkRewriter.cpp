#include "parser/HtmlLinkRewriter.h"

#include "parser/HtmlLinkEdit.h"
#include "parser/ParserLog.h"
#include "parser/StoredPartLookup.h"
#include "popfetch/TextFile.h"

HtmlLinkRewriter::HtmlLinkRewriter(const std::string& path, long headerID, CDBConnection* connection)
{
    std::string page;
    if (path.empty() || qv::files::ReadWholeFile(path, &page) != ERROR_SUCCESS || page.empty())
        return;
    StoredPartLookup lookup(connection, headerID, path);
    std::string rewritten;
    if (!RewriteHtmlLinks(page, lookup, &rewritten)) {
        ParserLog(kLogWarning, "The links of a stored HTML part could not be looked up; the part is kept as it is.");
        m_outcome = Outcome::LookupFailed;
        return;
    }
    if (rewritten == page) {
        m_outcome = Outcome::Unchanged;
        return;
    }
    // A new file renamed over the old one: a failed write leaves the old page whole.
    if (qv::files::ReplaceFile(path, rewritten, ".rewrite", 0600) != ERROR_SUCCESS) {
        ParserLog(kLogError, "Could not write the rewritten HTML part file.");
        m_outcome = Outcome::WriteFailed;
        return;
    }
    m_outcome = Outcome::Rewritten;
}
