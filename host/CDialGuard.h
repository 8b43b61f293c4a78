#pragma once
// CDialGuard: the mail transaction's hold on a dial-up connection. Made at the start of the
// transaction, it dials (without the dial-up window) when Remote Access is installed, dial-up is
// used ("UseDialup", 1 when missing) and either dial-up is forced or the Internet cannot be
// reached; ending it hangs up the hold it took. A failed dial is logged with its reason at level 4.

#include "platform/wintypes.h"

class CDialupMgr;
struct IUtility;

class CDialGuard {
public:
    // Throws qv::host::Win32Error: 606 without a service object or dial-up manager, or when the
    // dial failed; 1223 when it was cancelled. A failed dial's hold is released before the throw.
    explicit CDialGuard(IUtility* utility);
    ~CDialGuard();
    CDialGuard(const CDialGuard&) = delete;
    CDialGuard& operator=(const CDialGuard&) = delete;

    // Releases the hold the guard took; with none, only forgets a cancel left for the next dial.
    // The hold of another user of the connection (the console's connection test) stays.
    void End();
    bool IsDialled() const { return m_dialled; }

private:
    bool InternetReachable();

    CDialupMgr* m_dialup = nullptr;
    bool m_dialled = false;
    bool m_ended = false;
};
