// MessagePage::DownloadAttachment: one attachment fetched from the service and written into the
// message file as a part.

#include "webmail/MessagePage.h"

#include <string>

BOOL MessagePage::FailDownload(const char* text)
{
    DWORD error = GetLastError();
    DeleteFile();
    m_log.Error(text);
    m_failure = text;
    SetLastError(error);
    return FALSE;
}

BOOL MessagePage::DownloadAttachment(int index, WebClient& client, const Url& pageUrl)
{
    m_failure = nullptr;
    const AttachmentInfo* attachment = m_attachments.At(index);
    if (!attachment)
        return FALSE;
    Url source = pageUrl;
    if (!source.Combine(attachment->Source().c_str(), ICU_NO_ENCODE))
        return FailDownload("Can't download the attachment!");
    if (!source.IsWeb() || !source.SameSite(pageUrl)) {
        m_log.Warning(("Left out an attachment link that leads off the service: " + std::string(source.Text())).c_str());
        return TRUE;
    }
    HttpPage download;
    if (!client.Get(source, download))
        return FailDownload("Can't download the attachment!");
    m_log.Verbose(download.FileName().c_str());
    return WriteAttachment(*attachment, download);
}

BOOL MessagePage::WriteAttachment(const AttachmentInfo& attachment, const HttpPage& download)
{
    if (!ReopenFile())
        return FailDownload("Can't open the message file!");
    if (Boundary().IsEmpty())
        return FailDownload("No MIME boundary!");
    if (!WriteBoundary())
        return FailDownload("Can't write the MIME boundary!");
    BufferString headers;
    if (!attachment.BuildPartHeaders(headers))
        return FailDownload("MIME info is missing!");
    if (!WriteView(headers.View()))
        return FailDownload("Can't write attachment MIME info!");
    const ByteBuffer& body = download.Body();
    BOOL written = attachment.IsTextual()
                       ? WriteView(body.View())
                       : WriteBase64(reinterpret_cast<const BYTE*>(body.Data()), body.Length());
    if (!written)
        return FailDownload("Can't write the attachment!");
    if (!WriteView("\r\n"))
        return FailDownload("Can't write attachment info!");
    CloseFile();
    return TRUE;
}
