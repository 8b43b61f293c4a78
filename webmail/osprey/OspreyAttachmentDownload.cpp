// OspreyMessagePage: one attachment fetched from the service (through the attachment frame page
// when the service answers with one) and written into the message file as a part.

#include "webmail/osprey/OspreyMessagePage.h"

#include <string>

namespace {

constexpr std::string_view kFrameTitle = "Hotmail Attachment";
constexpr std::string_view kRealAddress = "hm___action=";

// The media type of a Content-Type value (before its parameters) is text/html, without case.
bool IsHtmlType(std::string_view type)
{
    type = type.substr(0, type.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
        type.remove_suffix(1);
    return qv::webmail::EqualsNoCase(type, "text/html");
}

bool IsTextualType(std::string_view type)
{
    using qv::webmail::StartsWithNoCase;
    return StartsWithNoCase(type, "text/") || StartsWithNoCase(type, "multipart/") ||
           StartsWithNoCase(type, "message/");
}

std::string_view Trimmed(std::string_view text)
{
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A header value from a peer on one line.
std::string OneLine(std::string_view text)
{
    std::string line(text);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    return line;
}

// The link resolved against the message page: only a link on the page's own site is fetched.
bool ResolveOnSite(const Url& pageUrl, const std::string& link, Url& resolved)
{
    resolved = pageUrl;
    return resolved.Combine(link.c_str(), ICU_NO_ENCODE) && resolved.IsWeb() && resolved.SameSite(pageUrl);
}

} // namespace

void OspreyMessagePage::Throw(const char* text)
{
    throw OspreyAttachmentError{text};
}

void OspreyMessagePage::BuildPartHeaders(OspreyAttachment& attachment, std::string_view contentType,
                                         std::string_view downloadUrl)
{
    std::string type = OneLine(Trimmed(contentType));
    if (type.empty()) {
        type = "text/plain";
        attachment.textual = true;
    } else {
        attachment.textual = IsTextualType(type);
    }
    std::string name = attachment.name;
    if (name.empty()) {
        std::size_t slash = downloadUrl.find_last_of("/\\");
        name = OneLine(slash == std::string_view::npos ? downloadUrl : downloadUrl.substr(slash + 1));
    }
    std::string& headers = attachment.partHeaders;
    headers = "Content-Type: " + type + "\r\n";
    headers += "Content-Disposition: attachment;\r\n filename=\"" + name + "\"\r\n";
    if (!attachment.textual)
        headers += "Content-Transfer-Encoding: base64\r\n";
    headers += "\r\n";
}

BOOL OspreyMessagePage::FetchAttachment(OspreyAttachment& entry, WebClient& client, const Url& pageUrl,
                                        HttpPage& download)
{
    Url link;
    if (!ResolveOnSite(pageUrl, entry.link, link)) {
        m_log.Warning(("Left out an attachment link that leads off the service: " + entry.link).c_str());
        return FALSE;
    }
    if (!client.Get(link, download))
        Throw("Can't download the attachment!");
    m_log.Verbose(download.FileName().c_str());
    m_log.Verbose(download.ContentType().c_str());
    if (!IsHtmlType(download.ContentType().View()))
        return TRUE;
    HtmlDocument page;
    if (!page.Load(download.Body().Data(), download.Body().Length()) ||
        !qv::webmail::EqualsNoCase(Trimmed(page.Title()), kFrameTitle))
        return TRUE; // an HTML file, not the frame page
    m_log.Verbose("Osprey Attachment Frame found. Substituting the real attachment");
    m_log.Verbose(entry.link.c_str());
    std::size_t at = entry.link.find(kRealAddress);
    if (at == std::string::npos)
        Throw("Can't download the attachment!");
    std::string real = entry.link.substr(at + kRealAddress.size());
    m_log.Verbose(real.c_str());
    Url realUrl;
    if (!ResolveOnSite(pageUrl, real, realUrl)) {
        m_log.Warning(("Left out an attachment link that leads off the service: " + real).c_str());
        return FALSE;
    }
    if (!client.Get(realUrl, download))
        Throw("Can't download the attachment!");
    entry.link = download.UrlText();
    return TRUE;
}

void OspreyMessagePage::WritePart(OspreyAttachment& entry, const HttpPage& download)
{
    if (!ReopenFile())
        Throw("Can't open the message file!");
    if (Boundary().IsEmpty())
        Throw("No MIME boundary!");
    if (!WriteBoundary())
        Throw("Can't write the MIME boundary!");
    if (entry.partHeaders.empty())
        BuildPartHeaders(entry, download.ContentType().View(), download.UrlText());
    if (entry.partHeaders.empty())
        Throw("Cannot read attachment's MIME info!");
    if (!WriteView(entry.partHeaders))
        Throw("Cannot write attachment's MIME info!");
    const ByteBuffer& body = download.Body();
    BOOL written = entry.textual ? WriteView(body.View())
                                 : WriteBase64(reinterpret_cast<const BYTE*>(body.Data()), body.Length());
    if (!written)
        Throw("Can't write the attachment!");
    if (!WriteView("\r\n"))
        Throw("Can't write attachment info!");
    CloseFile();
}

BOOL OspreyMessagePage::WriteAttachment(int i, WebClient& client, const Url& pageUrl)
{
    m_log.Verbose("Writing an attachment");
    if (i < 0 || i >= AttachmentCount())
        return FALSE;
    OspreyAttachment& entry = m_attachments[static_cast<std::size_t>(i)];
    try {
        HttpPage download;
        if (!FetchAttachment(entry, client, pageUrl, download))
            return TRUE; // left out: not the service's attachment
        WritePart(entry, download);
        m_log.Verbose("Message successfully downloaded and written");
        return TRUE;
    } catch (const OspreyAttachmentError& failure) {
        DWORD error = GetLastError();
        DeleteFile();
        m_log.Error(failure.text);
        SetLastError(error);
        throw;
    } catch (...) {
        DeleteFile();
        m_log.Error("Cannot write attachment");
        throw OspreyAttachmentError{"Caught unknown error while writing attachment"};
    }
}

BOOL OspreyMessagePage::DownloadAttachment(int index, WebClient& client, const Url& pageUrl)
{
    try {
        return WriteAttachment(index, client, pageUrl);
    } catch (const OspreyAttachmentError&) {
        return FALSE;
    }
}
