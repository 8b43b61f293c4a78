#pragma once
// OspreyMessageList: the list of unread messages on a Hotmail mailbox page: the form named
// "hotmail" inside one of the page's tables. Its table is the form's first table; a row of it is
// a message row when its first input is a checkbox that is not the select-all box "allbox". The
// checkbox's name is the message's id on the service, the row's first link leads to the message.

#include "webmail/HtmlElements.h"
#include "webmail/HtmlDocument.h"
#include "webmail/HtmlFormElement.h"

#include <string>

class OspreyMessageList : public HtmlFormElement {
public:
    BOOL Load(const void* bytes, int n) override;

    // The first form named "hotmail" (without case) among the forms of doc's tables, the tables
    // taken in order; FALSE without one.
    static BOOL FindIn(HtmlDocument& doc, OspreyMessageList& list);

    static bool IsMessageRow(const HtmlRowElement& row);
    // The message rows of the list's table in order; -1 at the end (or without a table).
    int FirstMessageRow(HtmlRowElement& row);
    int NextMessageRow(HtmlRowElement& row, int i);
    bool HasMessageRow();

    // The "href" of the first link of the list's table whose text holds ">Next Page</a>"; ""
    // when the table has none.
    std::string NextPageHref();

private:
    // The form's first table, loaded on first use; FALSE without one.
    BOOL LoadTable();
    int MessageRowFrom(HtmlRowElement& row, int i);

    HtmlTableElement m_table;
    bool m_tableLoaded = false;
};
