#pragma once
// Http10Toggle: turns the user's WinInet setting "EnableHttp1_1" (HKEY_CURRENT_USER
// "Software\Microsoft\Windows\CurrentVersion\Internet Settings", a DWORD) off for the time of a
// request and puts the old value back. A missing value is never created.
//
// The HTTP client here is libcurl, which does not read that setting: requests are sent as
// HTTP/1.0 whatever it holds (HttpRequest). The value is still switched as the web-mail builds
// specify, for the tools of the user that do read it.

#include "platform/wintypes.h"

class Http10Toggle {
public:
    static constexpr DWORD kNothing = 0xFFFFFFFFu;

    Http10Toggle() = default;
    // Restores a saved value and closes the key.
    ~Http10Toggle();
    Http10Toggle(const Http10Toggle&) = delete;
    Http10Toggle& operator=(const Http10Toggle&) = delete;

    // The value, or kNothing when it (or the key) is missing.
    DWORD ReadValue();
    // Writes 0 and remembers the old value, unless the value is missing or already 0 (TRUE,
    // nothing saved). The result is that of the write.
    BOOL Disable();
    // Writes the saved value back and forgets it; FALSE when nothing is saved or the write fails.
    BOOL Restore();

private:
    bool OpenKey();
    BOOL WriteValue(DWORD value);

    HKEY m_key = nullptr;
    DWORD m_saved = kNothing;
};
