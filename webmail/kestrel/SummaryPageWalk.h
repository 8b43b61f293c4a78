#pragma once
// SummaryPageWalk: one page of the Yahoo service's message list, with its first form as the
// MessageListForm. The pages are linked by a link whose text holds ">Next</a>".

#include "webmail/HtmlDocument.h"
#include "webmail/WebUidTracker.h"
#include "webmail/kestrel/MessageListForm.h"

class SummaryPageWalk : public HtmlDocument {
public:
    // Loads the text (an html element's) and the page's first form.
    using HtmlDocument::Load;
    BOOL Load(const BufferString& text);
    // TRUE when the list form has no message row.
    BOOL IsFinished();
    // Adds every message row's id with its link, resolved against pageUrl, to list; a message
    // listed already and a row without a usable id are passed over (WebUidTracker::AddListed).
    // FALSE when the list cannot take a message.
    BOOL AddMessages(const char* pageUrl, WebUidTracker* list);
    // The link to the next list page, "" on the last page; FALSE when the form has no table.
    BOOL NextPageLink(BufferString& href);

    MessageListForm& Form() { return m_form; }

private:
    MessageListForm m_form;
};
