#include "webmail/plover/PloverSummaryPage.h"

#include <algorithm>

BOOL PloverSummaryPage::Load(const void* bytes, int n)
{
    m_list.LoadText(nullptr);
    if (!HtmlDocument::Load(bytes, n))
        return FALSE;
    if (FirstForm(m_list) < 0)
        m_list.LoadText(nullptr);
    return TRUE;
}

BOOL PloverSummaryPage::DeleteRequest(const std::set<std::string>& ids, std::string& action, BufferString& body)
{
    action = m_list.Action();
    return m_list.BuildDeleteBody(body, ids);
}

int PloverSummaryPage::MessageFrom(std::string& href, std::string& id, int i)
{
    HtmlRowElement row;
    for (int r = i < 0 ? m_list.FirstUnreadRow(row) : m_list.NextUnreadRow(row, i); r >= 0;
         r = m_list.NextUnreadRow(row, r)) {
        if (PloverMessageList::ReadLink(row, href)) {
            id = PloverMessageList::MessageId(row);
            return r;
        }
    }
    return -1;
}

int PloverSummaryPage::FirstMessage(std::string& href, std::string& id)
{
    return MessageFrom(href, id, -1);
}

int PloverSummaryPage::NextMessage(std::string& href, std::string& id, int i)
{
    return MessageFrom(href, id, i);
}

std::vector<std::string> PloverSummaryPage::ListedIds()
{
    std::vector<std::string> ids;
    HtmlRowElement row;
    for (int r = m_list.FirstMessageRow(row); r >= 0; r = m_list.NextMessageRow(row, r))
        ids.push_back(PloverMessageList::MessageId(row));
    return ids;
}

bool PloverSummaryPage::Lists(const std::string& id)
{
    std::vector<std::string> ids = ListedIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
