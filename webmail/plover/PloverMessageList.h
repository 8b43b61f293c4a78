#pragma once
// PloverMessageList: the form of a Plover message-list page. Its message table is the first of
// the form's tables that has a message row: a row with a checkbox named "Mid" (without case),
// whose value is the message's id on the service. A message row that holds a bold ("b") tag is
// unread; its first link leads to the message.

#include "webmail/HtmlElements.h"
#include "webmail/HtmlFormElement.h"

#include <set>
#include <string>

class PloverMessageList : public HtmlFormElement {
public:
    BOOL Load(const void* bytes, int n) override;

    // Loads the first of the form's tables that has a message row; FALSE when none has.
    BOOL FindTable();
    static bool IsMessageRow(const HtmlRowElement& row);
    static bool IsUnread(const HtmlRowElement& row);
    // The message rows, and the unread ones, of the message table; -1 at the end.
    int FirstMessageRow(HtmlRowElement& row);
    int NextMessageRow(HtmlRowElement& row, int i);
    int FirstUnreadRow(HtmlRowElement& row);
    int NextUnreadRow(HtmlRowElement& row, int i);
    bool IsEmpty();
    // The "href" of the row's first link element; FALSE when it has none (no message).
    static BOOL ReadLink(const HtmlRowElement& row, std::string& href);
    // The value of the row's "Mid" checkbox ("" without one).
    static std::string MessageId(const HtmlRowElement& row);

    // The body of the list's delete command for the messages ids names, as the form sends it:
    // the "Mid" checkboxes of those messages; the first "Delete" button with the hidden input
    // right after it set to "yes", or else the first "Delete" submit input; every select with
    // an empty value. FALSE when out of memory.
    BOOL BuildDeleteBody(BufferString& body, const std::set<std::string>& ids) const;

private:
    int MessageRowFrom(HtmlRowElement& row, int i);
    int UnreadRowFrom(HtmlRowElement& row, int i);

    HtmlTableElement m_table;
    bool m_tableLoaded = false;
};
