#include "webmail/osprey/OspreyMessageList.h"

#include "webmail/HtmlDocument.h"

namespace {

constexpr const char* kListFormName = "hotmail";
constexpr const char* kSelectAllBox = "allbox";
constexpr std::string_view kNextPageLink = ">Next Page</a>";

} // namespace

BOOL OspreyMessageList::Load(const void* bytes, int n)
{
    m_tableLoaded = false;
    m_table.LoadText(nullptr);
    return HtmlFormElement::Load(bytes, n);
}

BOOL OspreyMessageList::FindIn(HtmlDocument& doc, OspreyMessageList& list)
{
    HtmlTableElement table;
    for (int t = doc.FirstTable(table); t >= 0; t = doc.NextTable(table, t)) {
        for (int f = table.FirstForm(list); f >= 0; f = table.NextForm(list, f)) {
            if (qv::webmail::EqualsNoCase(list.Name(), kListFormName))
                return TRUE;
        }
    }
    return FALSE;
}

BOOL OspreyMessageList::LoadTable()
{
    if (!m_tableLoaded)
        m_tableLoaded = FirstTable(m_table) >= 0;
    return m_tableLoaded;
}

bool OspreyMessageList::IsMessageRow(const HtmlRowElement& row)
{
    HtmlInputTag input;
    return row.FirstInputTag(input) >= 0 && input.Type() == InputCheckbox && input.Name() != kSelectAllBox;
}

int OspreyMessageList::MessageRowFrom(HtmlRowElement& row, int i)
{
    if (!LoadTable())
        return -1;
    for (int r = i < 0 ? m_table.FirstRow(row) : m_table.NextRow(row, i); r >= 0; r = m_table.NextRow(row, r)) {
        if (IsMessageRow(row))
            return r;
    }
    return -1;
}

int OspreyMessageList::FirstMessageRow(HtmlRowElement& row)
{
    return MessageRowFrom(row, -1);
}

int OspreyMessageList::NextMessageRow(HtmlRowElement& row, int i)
{
    return MessageRowFrom(row, i);
}

bool OspreyMessageList::HasMessageRow()
{
    HtmlRowElement row;
    return FirstMessageRow(row) >= 0;
}

std::string OspreyMessageList::NextPageHref()
{
    if (!LoadTable() || m_table.View().find(kNextPageLink) == std::string_view::npos)
        return {};
    HtmlLinkElement link;
    for (int l = m_table.FirstLink(link); l >= 0; l = m_table.NextLink(link, l)) {
        if (link.View().find(kNextPageLink) != std::string_view::npos)
            return link.Href();
    }
    return {};
}
