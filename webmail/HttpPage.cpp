#include "webmail/HttpPage.h"

#include "webmail/HtmlElement.h"
#include "webmail/WebMailBuild.h"

BOOL HttpPage::Set(const void* body, int length, const char* url, const char* fileName)
{
    if (!body || length <= 0)
        return FALSE;
    if (!m_body.Assign(body, length))
        return FALSE;
    m_url.Crack(url, FALSE);
    m_fileName.AssignText(fileName);
    return TRUE;
}

bool HttpPage::IsHtml() const
{
    if (CurrentWebMailBuild().keepContentTypeParameters)
        return m_contentType.StartsWith("text/html", 9);
    return m_contentType.Equals("text/html");
}

BOOL HttpPage::LoadInto(HtmlElement& element) const
{
    if (!IsHtml())
        return FALSE;
    return element.Load(m_body.Data(), m_body.Length());
}
