#include "webmail/MessagePage.h"

#include "webmail/DeleteForm.h"

#include <algorithm>

namespace {

using qv::webmail::FindNoCase;

constexpr std::string_view kHeaderComment = "<!-- HEADER -->";
constexpr std::string_view kAttachmentFormMarker = "\n<form name=frmShowLtr2 method=post action=\"";
constexpr const char* kDeleteFormName = "frmShowLtr";

bool HasNoCase(std::string_view text, std::string_view word)
{
    return FindNoCase(text, word) != std::string_view::npos;
}

std::string_view Trimmed(std::string_view text)
{
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The plain text after word in a row, on one line and without the blanks around it.
std::string TextAfter(std::string_view row, std::string_view word)
{
    BufferString plain;
    HtmlElement::ExtractText(plain, row.substr(FindNoCase(row, word) + word.size()), TRUE);
    return std::string(Trimmed(plain.View()));
}

} // namespace

void MessagePage::ClearParts()
{
    HeaderText().Empty();
    BodyText().Empty();
    m_attachments.Clear();
}

BOOL MessagePage::LoadFrom(const char* text)
{
    ClearParts();
    return HtmlDocument::LoadFrom(text) && ReadHeaderTable();
}

BOOL MessagePage::LoadFrom(const BufferString& text)
{
    ClearParts();
    return HtmlDocument::LoadFrom(text) && ReadHeaderTable();
}

BOOL MessagePage::ReadHeaderTable()
{
    int header = -1;
    for (int c = FindTag(TagComment); c >= 0; c = FindNextTag(TagComment, c)) {
        const HtmlTagEntry* comment = Tags().At(c);
        std::string_view text = View().substr(static_cast<std::size_t>(comment->offset),
                                              static_cast<std::size_t>(comment->length));
        if (!HasNoCase(text, kHeaderComment))
            continue;
        int tableTag = FindNextTag(TagTable, c);
        for (int e = FindElement(TagTable); tableTag >= 0 && e >= 0; e = FindNextElement(TagTable, e)) {
            if (ElementOffset(e) == TagOffset(tableTag)) {
                header = e;
                break;
            }
        }
        break;
    }
    HtmlTableElement table;
    if (header < 0 || LoadElement(header, table) < 0) {
        m_log.Error("Can't find the message header table!");
        return FALSE;
    }
    ReadHeaderLines(table);
    for (int e = FindNextElement(TagTable, header); e >= 0; e = FindNextElement(TagTable, e)) {
        HtmlTableElement candidate;
        if (LoadElement(e, candidate) >= 0 && IsAttachmentTable(candidate) && !AddAttachment(candidate)) {
            ClearParts();
            return FALSE;
        }
    }
    const HtmlTagEntry* entry = Elements().At(header);
    ReadBody(entry->offset + entry->length);
    return TRUE;
}

void MessagePage::ReadHeaderLines(const HtmlTableElement& table)
{
    BufferString plain;
    HtmlElement::ExtractText(plain, table.View(), FALSE);
    std::string text(plain.View());
    text.erase(0, std::min(text.find_first_not_of("\r\n"), text.size()));
    std::size_t bar = text.find('|');
    if (bar != std::string::npos) {
        std::size_t lineEnd = text.find("\r\n", bar);
        std::size_t cut = bar;
        while (cut > 0 && (text[cut - 1] == ' ' || text[cut - 1] == '\t'))
            --cut;
        text.erase(cut, (lineEnd == std::string::npos ? text.size() : lineEnd) - cut);
    }
    text += "\r\n";
    HeaderText().AssignBytes(text.data(), static_cast<int>(text.size()));
}

bool MessagePage::IsAttachmentTable(const HtmlTableElement& table)
{
    HtmlRowElement row;
    if (table.FirstRow(row) < 0 || row.FindTag(TagAnchor) < 0)
        return false;
    std::string_view nested = table.ElementView(table.FindElement(TagTable));
    return HasNoCase(nested, "Content-Type:") && HasNoCase(nested, "Content-Disposition:") &&
           HasNoCase(nested, "Content-Transfer-Encoding:");
}

BOOL MessagePage::AddAttachment(const HtmlTableElement& table)
{
    HtmlAnchorTag link;
    HtmlTableElement nested;
    if (table.FirstAnchorTag(link) < 0 || !link.HasAttribute("href") ||
        table.LoadElement(table.FindElement(TagTable), nested) < 0)
        return FALSE;
    AttachmentInfo attachment;
    attachment.SetSource(link.Href().c_str());
    HtmlRowElement row;
    for (int r = nested.FirstRow(row); r >= 0; r = nested.NextRow(row, r)) {
        if (HasNoCase(row.View(), "Content-Type:"))
            attachment.SetContentType(TextAfter(row.View(), "Content-Type:").c_str());
        else if (HasNoCase(row.View(), "Content-Disposition:"))
            attachment.SetDisposition(TextAfter(row.View(), "Content-Disposition:").c_str());
    }
    if (attachment.ContentType().IsEmpty())
        return FALSE;
    m_attachments.Add(attachment);
    return TRUE;
}

BOOL MessagePage::ReadBody(int offset)
{
    BodyText().Empty();
    std::string_view page = View();
    std::size_t start = offset < 0 ? std::string_view::npos : page.find('<', static_cast<std::size_t>(offset));
    if (start == std::string_view::npos)
        return FALSE;
    std::string_view text = page.substr(start);
    BufferString before;
    if (TextBeforeLast(before, text, kAttachmentFormMarker))
        AppendBody(before.View());
    else
        AppendBody(text);
    return TRUE;
}

BOOL MessagePage::TextBeforeLast(BufferString& out, std::string_view text, std::string_view marker)
{
    std::size_t at = text.rfind(marker);
    if (at == std::string_view::npos)
        return FALSE;
    std::string_view before = text.substr(0, at);
    std::size_t lt = before.rfind('<');
    out.AssignText(nullptr);
    out.AppendView(lt == std::string_view::npos ? before : before.substr(0, lt));
    return TRUE;
}

void MessagePage::AppendBody(std::string_view text)
{
    std::string body;
    body.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            body += "\r\n";
        else if (c != '\r')
            body += c;
    }
    BodyText().AppendView(body);
}

BOOL MessagePage::FindDeleteForm(BufferString& action, BufferString& body)
{
    DeleteForm form;
    for (int i = FirstForm(form); i >= 0; i = NextForm(form, i)) {
        if (qv::webmail::EqualsNoCase(form.Name(), kDeleteFormName)) {
            action.AssignText(form.Action().c_str());
            return form.BuildBody(body);
        }
    }
    return FALSE;
}
