#include "webmail/AttachmentInfo.h"

void AttachmentInfo::SetContentType(const char* type)
{
    m_type.AssignText(type);
    using qv::webmail::StartsWithNoCase;
    std::string_view text = m_type.View();
    m_textual = StartsWithNoCase(text, "text/") || StartsWithNoCase(text, "message/") ||
                StartsWithNoCase(text, "multipart/");
}

BOOL AttachmentInfo::BuildPartHeaders(BufferString& out) const
{
    out.Empty();
    if (!m_type.IsEmpty()) {
        out.AppendText("Content-Type: ");
        out.AppendView(m_type.View());
        out.AppendText("\r\n");
    }
    if (!m_disposition.IsEmpty()) {
        out.AppendText("Content-Disposition: ");
        out.AppendView(m_disposition.View());
        out.AppendText("\r\n");
    }
    if (!m_textual)
        out.AppendText("Content-Transfer-Encoding: base64\r\n");
    if (out.IsEmpty())
        return FALSE;
    return out.AppendText("\r\n");
}
