#include "webmail/kestrel/MessageListForm.h"

BOOL MessageListForm::Load(const void* bytes, int n)
{
    m_table.LoadText("");
    m_tableLoaded = false;
    return HtmlFormElement::Load(bytes, n);
}

BOOL MessageListForm::IsMessageRow(const HtmlRowElement& row)
{
    HtmlInputTag input;
    for (int i = row.FirstInputTag(input); i >= 0; i = row.NextInputTag(input, i)) {
        if (input.Type() == InputCheckbox && qv::webmail::EqualsNoCase(input.Name(), "Mid"))
            return TRUE;
    }
    return FALSE;
}

BOOL MessageListForm::FindTable()
{
    HtmlRowElement row;
    for (int t = FirstTable(m_table); t >= 0; t = NextTable(m_table, t)) {
        for (int r = m_table.FirstRow(row); r >= 0; r = m_table.NextRow(row, r)) {
            if (IsMessageRow(row)) {
                m_tableLoaded = true;
                return TRUE;
            }
        }
    }
    m_table.LoadText("");
    m_tableLoaded = false;
    return FALSE;
}

int MessageListForm::MessageRowFrom(HtmlRowElement& row, int i)
{
    if (!m_tableLoaded && !FindTable())
        return -1;
    for (int r = i < 0 ? m_table.FirstRow(row) : m_table.NextRow(row, i); r >= 0; r = m_table.NextRow(row, r)) {
        if (IsMessageRow(row))
            return r;
    }
    return -1;
}

int MessageListForm::FirstMessageRow(HtmlRowElement& row)
{
    return MessageRowFrom(row, -1);
}

int MessageListForm::NextMessageRow(HtmlRowElement& row, int i)
{
    return MessageRowFrom(row, i);
}

BOOL MessageListForm::IsEmpty()
{
    HtmlRowElement row;
    return FirstMessageRow(row) < 0;
}

BOOL MessageListForm::ReadRow(const HtmlRowElement& row, BufferString& href, BufferString& id)
{
    HtmlLinkElement link;
    int l = row.FirstLink(link);
    if (l >= 0 && link.FindTag(TagImg) >= 0)
        l = row.NextLink(link, l);
    HtmlInputTag input;
    if (l < 0 || row.FirstInputTag(input) < 0)
        return FALSE;
    href.AssignText(link.Href().c_str());
    id.AssignText(input.Value().c_str());
    return TRUE;
}

int MessageListForm::MessageFrom(int row, const HtmlRowElement& element, BufferString& href, BufferString& id)
{
    return row >= 0 && ReadRow(element, href, id) ? row : -1;
}

int MessageListForm::FirstMessage(BufferString& href, BufferString& id)
{
    HtmlRowElement row;
    int r = FirstMessageRow(row);
    return MessageFrom(r, row, href, id);
}

int MessageListForm::NextMessage(BufferString& href, BufferString& id, int i)
{
    HtmlRowElement row;
    int r = NextMessageRow(row, i);
    return MessageFrom(r, row, href, id);
}
