#include "webmail/osprey/OspreyMessagePage.h"

#include "webmail/HtmlElements.h"
#include "webmail/HtmlFormElement.h"

#include <algorithm>

namespace {

using qv::webmail::FindNoCase;

constexpr std::string_view kFromField = "From: ";
constexpr std::string_view kSenderEnds[] = {"Save Address<", "Block Sender<"};
constexpr const char* kMoveForm = "move";
constexpr std::string_view kAttachmentWords[] = {"Attachment: ", "Download without Scan", "Scan with McAfee"};
constexpr std::string_view kScanningLink = "&vscan=scan";
constexpr std::string_view kDeleteLink = ">Delete<";

bool HasNoCase(std::string_view text, std::string_view word)
{
    return FindNoCase(text, word) != std::string_view::npos;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

BOOL OspreyMessagePage::LoadFrom(const BufferString& text, const Url& pageUrl)
{
    m_pageUrl = pageUrl;
    m_attachments.clear();
    HeaderText().Empty();
    BodyText().Empty();
    return HtmlDocument::LoadFrom(text);
}

int OspreyMessagePage::TableFrom(int offset) const
{
    for (int e = FindElement(TagTable); e >= 0; e = FindNextElement(TagTable, e)) {
        if (ElementOffset(e) >= offset)
            return e;
    }
    return -1;
}

int OspreyMessagePage::ElementEnd(int i) const
{
    const HtmlTagEntry* entry = Elements().At(i);
    return entry ? entry->offset + entry->length : -1;
}

int OspreyMessagePage::FindAddressingTable() const
{
    for (int e = FindElement(TagTable); e >= 0; e = FindNextElement(TagTable, e)) {
        if (HasNoCase(ElementView(e), kFromField))
            return e;
    }
    return -1;
}

BOOL OspreyMessagePage::Parse()
{
    m_attachments.clear();
    HeaderText().Empty();
    BodyText().Empty();
    int addressing = FindAddressingTable();
    HtmlTableElement table;
    if (addressing < 0 || LoadElement(addressing, table) < 0) {
        m_log.Error("Cannot find table with addressing info!");
        return FALSE;
    }
    if (!ReadHeaderRows(table))
        return FALSE;
    m_log.Verbose(HeaderText().c_str());
    m_log.Verbose("Extracting msg body");
    int attachment = -1;
    if (!ReadBody(addressing, &attachment)) {
        m_log.Error("Msg body extraction failed");
        HeaderText().Empty();
        return FALSE;
    }
    m_log.Verbose("Msg body extraction okay. Looking for attachments.");
    if (attachment < 0) {
        m_log.Verbose("No attachments. Returning...");
        return TRUE;
    }
    // The attachment tables follow each other; the first other table ends them.
    for (int e = attachment; e >= 0 && IsAttachmentTable(ElementView(e)); e = TableFrom(ElementEnd(e))) {
        m_log.Verbose("Adding attachment info");
        OspreyAttachment entry;
        HtmlTableElement attachmentTable;
        if (LoadElement(e, attachmentTable) < 0 || !ReadAttachment(attachmentTable, entry)) {
            m_log.Error("Add attachment info failed");
            return FALSE;
        }
        m_attachments.push_back(entry);
    }
    if (!m_attachments.empty())
        m_log.Verbose("Found at least one attachment");
    m_log.Verbose("Successful msg parsing");
    return TRUE;
}

BOOL OspreyMessagePage::ReadHeaderRows(const HtmlTableElement& table)
{
    HtmlRowElement row;
    int r = table.FirstRow(row);
    if (r < 0)
        return FALSE;
    for (; r >= 0; r = table.NextRow(row, r)) {
        std::string_view html = row.View();
        if (HasNoCase(html, kFromField)) {
            std::size_t cut = html.size();
            for (std::string_view end : kSenderEnds)
                cut = std::min(cut, qv::webmail::FindNoCase(html, end));
            html = html.substr(0, cut);
        }
        BufferString plain;
        HtmlElement::ExtractText(plain, html, FALSE);
        HeaderText().AppendView(plain.View());
        HeaderText().AppendText("\r\n");
    }
    return TRUE;
}

BOOL OspreyMessagePage::ReadBody(int addressing, int* firstAttachment)
{
    *firstAttachment = -1;
    int addressingEnd = ElementEnd(addressing);
    int barTag = -1;
    for (int t = FindTag(TagTable); t >= 0 && barTag < 0; t = FindNextTag(TagTable, t)) {
        if (TagOffset(t) >= addressingEnd)
            barTag = t;
    }
    if (barTag < 0) {
        m_log.Error("Cannot find the navigation bar!");
        return FALSE;
    }
    int bar = TableFrom(TagOffset(barTag));
    if (bar < 0 || ElementOffset(bar) != TagOffset(barTag)) {
        m_log.Error("Can't find the navigation bar location");
        return FALSE;
    }
    int start = ElementEnd(bar);
    int end = -1;
    HtmlFormElement form;
    for (int f = FirstForm(form); f >= 0; f = NextForm(form, f)) {
        if (ElementOffset(f) >= start && qv::webmail::EqualsNoCase(form.Name(), kMoveForm))
            end = ElementOffset(f);
    }
    for (int e = TableFrom(start); e >= 0; e = FindNextElement(TagTable, e)) {
        if (IsAttachmentTable(ElementView(e))) {
            *firstAttachment = e;
            end = ElementOffset(e);
            break;
        }
    }
    if (end < start) {
        m_log.Error("Cannot find end of message body!");
        return FALSE;
    }
    std::string_view body = View().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    if (!BodyText().AssignBytes(body.data(), static_cast<int>(body.size())))
        return FALSE;
    // The service repeats the navigation bar under the message text.
    std::size_t repeated = qv::webmail::FindNoCase(BodyText().View(), ElementView(bar));
    if (repeated != std::string_view::npos)
        BodyText().Truncate(static_cast<int>(repeated));
    return TRUE;
}

bool OspreyMessagePage::IsAttachmentTable(std::string_view tableText)
{
    return std::all_of(std::begin(kAttachmentWords), std::end(kAttachmentWords),
                       [tableText](std::string_view word) { return tableText.find(word) != std::string_view::npos; });
}

std::string OspreyMessagePage::AttachmentName(std::string_view tableText)
{
    std::size_t at = tableText.find(kAttachmentWords[0]);
    if (at == std::string_view::npos)
        return {};
    std::string_view raw = tableText.substr(at + kAttachmentWords[0].size());
    raw = raw.substr(0, std::min({raw.find('<'), raw.size(), OspreyAttachment::kMaxName}));
    std::size_t size = raw.rfind('(');
    if (size != std::string_view::npos)
        raw = raw.substr(0, size);
    // The name is page text: its entities are decoded, and it must not break the part header
    // it is written into.
    BufferString plain;
    HtmlElement::ExtractText(plain, Trimmed(raw), TRUE);
    std::string name(Trimmed(plain.View()));
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
        else if (c == '"' || c == '\\')
            c = '_';
    }
    return name;
}

BOOL OspreyMessagePage::ReadAttachment(const HtmlTableElement& table, OspreyAttachment& attachment)
{
    attachment = OspreyAttachment();
    attachment.name = AttachmentName(table.View());
    if (attachment.name.empty())
        return FALSE;
    HtmlLinkElement link;
    for (int l = table.FirstLink(link); l >= 0; l = table.NextLink(link, l)) {
        std::string href = link.Href();
        if (link.HasHref() && !href.empty() && href.find(kScanningLink) == std::string::npos) {
            attachment.link = href;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL OspreyMessagePage::FindDeleteLink(std::string& href)
{
    HtmlTableElement table;
    for (int t = FirstTable(table); t >= 0; t = NextTable(table, t)) {
        if (table.View().find(kDeleteLink) == std::string_view::npos)
            continue;
        HtmlLinkElement link;
        for (int l = table.FirstLink(link); l >= 0; l = table.NextLink(link, l)) {
            if (link.View().find(kDeleteLink) != std::string_view::npos) {
                href = link.Href();
                return !href.empty();
            }
        }
        return FALSE;
    }
    return FALSE;
}
