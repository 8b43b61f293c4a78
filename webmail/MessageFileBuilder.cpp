#include "webmail/MessageFileBuilder.h"

#include "charstring/AsciiText.h"

#include <cstring>

MessageFileBuilder::MessageFileBuilder() = default;

MessageFileBuilder::~MessageFileBuilder() = default;

BOOL MessageFileBuilder::Fail()
{
    DWORD error = GetLastError();
    DeleteFile();
    SetLastError(error);
    return FALSE;
}

BOOL MessageFileBuilder::CreateFile()
{
    CloseFile();
    m_path.clear();
    m_stuffer = qv::msg::DotStuffer();
    if (!m_file.Create(m_folders.GetIncomingFolder(), {"~DB", ".txt"}))
        return FALSE;
    m_path = m_file.Path();
    m_writing = true;
    return TRUE;
}

BOOL MessageFileBuilder::ReopenFile()
{
    CloseFile();
    if (m_path.empty() || !m_file.IsOpen()) {
        if (GetLastError() == 0)
            SetLastError(ERROR_INVALID_HANDLE);
        return Fail();
    }
    m_writing = true;
    return TRUE;
}

void MessageFileBuilder::DeleteFile()
{
    CloseFile();
    m_file.Discard();
    m_path.clear();
}

BOOL MessageFileBuilder::WriteText(const char* text, int n)
{
    if (!m_writing || !m_file.IsOpen() || !text) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (n < 0)
        n = static_cast<int>(std::strlen(text));
    if (n == 0)
        return TRUE;
    std::string stored;
    m_stuffer.Put(std::string_view(text, static_cast<std::size_t>(n)), &stored);
    return m_file.Write(stored);
}

BOOL MessageFileBuilder::WriteBoundary()
{
    if (m_boundary.IsEmpty())
        return FALSE;
    return WriteView(m_boundary.View()) && WriteView("\r\n");
}

BOOL MessageFileBuilder::WriteClosingBoundary()
{
    if (m_boundary.IsEmpty())
        return FALSE;
    return WriteView(m_boundary.View()) && WriteView("--");
}

BOOL MessageFileBuilder::WriteBase64(const BYTE* data, int n)
{
    if (!data || n <= 0)
        return TRUE;
    return WriteView(qv::text::Base64Lines(
        std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n))));
}

BOOL MessageFileBuilder::WriteHeaderBlock()
{
    if (!CreateFile())
        return FALSE;
    bool ok = RebuildAddressLine("To: ") && RebuildAddressLine("CC: ") && RebuildAddressLine("From: ") &&
              WriteHeaders() && WriteView(m_header.View());
    CloseFile();
    return ok ? TRUE : Fail();
}

BOOL MessageFileBuilder::WriteHtmlPart()
{
    if (!ReopenFile())
        return FALSE;
    bool ok = !m_boundary.IsEmpty() && WriteBoundary() && WriteView("Content-Type: text/html\r\n\r\n") &&
              WriteView("<html>\r\n") && WriteView(m_body.View()) && WriteView("</html>\r\n");
    CloseFile();
    return ok ? TRUE : Fail();
}

BOOL MessageFileBuilder::FinishMessage()
{
    if (m_path.empty() || !ReopenFile())
        return FALSE;
    bool ok = !m_boundary.IsEmpty() && WriteClosingBoundary() && WriteView("\r\n\r\n");
    if (ok) {
        std::string tail;
        m_stuffer.Finish(&tail);
        ok = m_file.Write(tail) && m_file.Finish();
    }
    CloseFile();
    return ok ? TRUE : Fail();
}

const char* MessageFileBuilder::FindNoCase(const char* text, const char* part)
{
    if (!text || !part)
        return nullptr;
    std::size_t at = qv::webmail::FindNoCase(text, part);
    return at == std::string_view::npos ? nullptr : text + at;
}
