#pragma once
// MessageListForm: the form of a message-list page of the Yahoo service. Its message table is
// the first of the form's tables that has a message row: a row with a checkbox named "Mid"
// (without case), whose value is the message's id on the service.

#include "webmail/BufferString.h"
#include "webmail/HtmlElements.h"
#include "webmail/HtmlFormElement.h"

class MessageListForm : public HtmlFormElement {
public:
    BOOL Load(const void* bytes, int n) override;

    // The message rows of the message table (found first when it is not loaded); -1 at the end.
    virtual int FirstMessageRow(HtmlRowElement& row);
    virtual int NextMessageRow(HtmlRowElement& row, int i);
    // TRUE when the form has no message row.
    virtual BOOL IsEmpty();
    // Loads the first of the form's tables that has a message row; FALSE when none has.
    virtual BOOL FindTable();
    virtual BOOL IsMessageRow(const HtmlRowElement& row);

    // The link and id of the first or next message row (ReadRow); -1 at the end of the rows or
    // at a row that cannot be read.
    int FirstMessage(BufferString& href, BufferString& id);
    int NextMessage(BufferString& href, BufferString& id, int i);
    // The row's first link (its second when the first holds an image) and the value of its first
    // input; FALSE when either is missing.
    BOOL ReadRow(const HtmlRowElement& row, BufferString& href, BufferString& id);

    const HtmlTableElement& MessageTable() const { return m_table; }
    bool HasMessageTable() const { return m_tableLoaded; }

private:
    int MessageRowFrom(HtmlRowElement& row, int i);
    int MessageFrom(int row, const HtmlRowElement& element, BufferString& href, BufferString& id);

    HtmlTableElement m_table;
    bool m_tableLoaded = false;
};
