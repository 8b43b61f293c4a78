#pragma once
// InternetSession: the one WinInet root handle on which every request of a mail check is made,
// opened with the user agent "Mozilla/4.04 (compatible; <token>)". The connections and requests
// made on it keep the service's cookies and redirections for the whole check.
//
// Close may come from another thread while a request on the session is under way: the pending
// call then fails at once (ERROR_INTERNET_OPERATION_CANCELLED) and every later request on the
// session fails too. The object itself stays valid until it is destroyed.

#include "platform/inet/WinInet.h"

#include <atomic>

class InternetSession {
public:
    InternetSession(const char* token, DWORD accessType, const char* proxy, const char* bypass, DWORD flags);
    // Closes the handle; the thread's last error survives.
    ~InternetSession();
    InternetSession(const InternetSession&) = delete;
    InternetSession& operator=(const InternetSession&) = delete;

    BOOL IsOpen() const { return m_handle.load() != nullptr; }
    // Null once closed.
    HINTERNET Handle() const { return m_handle.load(); }
    // Closes the handle (any thread); the thread's last error survives.
    void Close();

private:
    std::atomic<HINTERNET> m_handle{nullptr};
};
