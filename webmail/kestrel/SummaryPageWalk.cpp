#include "webmail/kestrel/SummaryPageWalk.h"

#include "webmail/Url.h"

namespace {

constexpr std::string_view kNextLinkText = ">Next</a>";

} // namespace

BOOL SummaryPageWalk::Load(const BufferString& text)
{
    m_form.LoadText("");
    if (!HtmlElement::Load(text.Data(), text.Length()))
        return FALSE;
    FirstForm(m_form);
    return TRUE;
}

BOOL SummaryPageWalk::IsFinished()
{
    return m_form.IsEmpty();
}

BOOL SummaryPageWalk::AddMessages(const char* pageUrl, WebUidTracker* list)
{
    BufferString href, id;
    for (int r = m_form.FirstMessage(href, id); r >= 0; r = m_form.NextMessage(href, id, r)) {
        Url url(pageUrl);
        url.Combine(href.c_str(), ICU_NO_ENCODE);
        if (!list || !list->AddListed(id.c_str(), url.Text()))
            return FALSE;
    }
    return TRUE;
}

BOOL SummaryPageWalk::NextPageLink(BufferString& href)
{
    href.Empty();
    HtmlTableElement first;
    if (m_form.FirstTable(first) < 0)
        return FALSE;
    if (first.View().find(kNextLinkText) == std::string_view::npos)
        return TRUE;
    if (!m_form.HasMessageTable() && !m_form.FindTable())
        return TRUE;
    HtmlLinkElement link;
    const HtmlTableElement& table = m_form.MessageTable();
    for (int l = table.FirstLink(link); l >= 0; l = table.NextLink(link, l)) {
        m_log.Verbose(link.c_str());
        if (link.View().find(kNextLinkText) != std::string_view::npos) {
            href.AssignText(link.Href().c_str());
            break;
        }
    }
    return TRUE;
}
