#pragma once
// CInternetMailClient: the adapter for Internet Mail and News. Every subkey of HKEY_USERS whose
// "Software\Microsoft\Internet Mail and News\Mail" key has a "Default POP3 Server" is a user.
// Reads only.

#include "console/mailclients/CMailClient.h"

namespace qv::console {

class CInternetMailClient : public CMailClient {
public:
    CInternetMailClient();

    bool Detect() override;
    bool FindProgram() override;
    bool ApplyChoice() override { return true; }
    bool LoadUsers() override;
    bool RestorePopHost(const char*, const char*) override { return true; }
};

} // namespace qv::console
