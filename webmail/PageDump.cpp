// HttpRequest::DebugWritePage: the debugging copy of every page read, written only while the
// product setting "DebugWriteNonCachedPage" is set. The file is "<Install Directory>/<tick
// count>.htm", created under a name no other file has (the next count when it is taken), mode
// 0600 since pages hold mail.

#include "webmail/HttpRequest.h"
#include "webmail/ProductSettings.h"

#include "popfetch/NewMessageFile.h"

void HttpRequest::DebugWritePage(const ByteBuffer& body)
{
    ProductSettings settings;
    if (settings.ReadByte("DebugWriteNonCachedPage", 0) == 0)
        return;
    DWORD error = GetLastError();
    m_log.Verbose("Attempting to write the non-cached page");
    const char* folder = settings.InstallDirectory();
    qv::msg::NewMessageFile file;
    if (folder && file.Create(folder, {"", ".htm"})) {
        m_log.Event(file.Path().c_str());
        if (file.Write(body.View()) && file.Finish())
            m_log.Event("Successful write.");
        else
            m_log.Error("Can't write the non-cached page!"); // the file is deleted with the object
    } else {
        m_log.Error("Can't write the non-cached page!");
    }
    SetLastError(error);
}
