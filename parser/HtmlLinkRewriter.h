#pragma once
// HtmlLinkRewriter: rewrites one stored HTML part file in place so that its picture links name
// the files in which the other parts of its message were stored, and the page can be shown or
// printed on its own (see HtmlLinkEdit.h for which links, StoredPartLookup.h for how a link is
// looked up).
//
// The object does its whole work when it is made. The file is replaced at most once, as a
// whole (a new file renamed over it), and only when every link was looked up: a failed lookup,
// a file that cannot be read and a file that cannot be written all leave it exactly as it was.

#include <string>

class CDBConnection;

class HtmlLinkRewriter {
public:
    enum class Outcome {
        NothingToDo, // no path, a file that is missing, unreadable or empty
        Unchanged,   // no link to rewrite
        Rewritten,
        LookupFailed,
        WriteFailed,
    };

    // path: the HTML part's file (also the parent HTML file its pictures were stored under);
    // headerID: the EMailHeader row of the message. The connection stays the caller's.
    HtmlLinkRewriter(const std::string& path, long headerID, CDBConnection* connection);

    Outcome GetOutcome() const { return m_outcome; }

private:
    Outcome m_outcome = Outcome::NothingToDo;
};
