#pragma once
// The adapters for Netscape's mail: CNetscapeClient (Navigator 3, settings per user under
// HKEY_USERS), CCommunicatorClient (Communicator 4.0x, profiles under HKEY_LOCAL_MACHINE, each
// with its prefs.js) and CCommunicatorServersClient (Communicator 4.5 and later, profiles in the
// "biff" branch of HKEY_CURRENT_USER). Both Communicator adapters are named "Netscape
// Communicator" and share one subkey of the registry image. Reads only.

#include "console/mailclients/CMailClient.h"
#include "platform/registry/Registry.h"

#include <functional>
#include <string>

namespace qv::console {

// What all three share: App Paths\Netscape.exe as the program ("-mail" as the arguments).
class CNetscapeBase : public CMailClient {
public:
    bool Detect() override;
    bool FindProgram() override;
    bool ApplyChoice() override { return true; }
    bool RestorePopHost(const char*, const char*) override { return true; }

protected:
    // True when a subkey of the adapter's version keys has a matching name.
    virtual bool VersionTest() = 0;
};

class CNetscapeClient : public CNetscapeBase {
public:
    CNetscapeClient();
    bool LoadUsers() override;

protected:
    bool VersionTest() override;
};

// Communicator 4.0x; the users' preferences file is <DirRoot>/prefs.js.
class CCommunicatorClient : public CNetscapeBase {
public:
    CCommunicatorClient();
    // Unlike the other adapters, a registry failure other than "not found" while reading users
    // is reported and the program still counts as detected.
    bool Detect() override;
    bool LoadUsers() override;
    // -P"<chosen user's profile key>" -mail, or " -mail" without a chosen user.
    void UpdateArguments() override;

protected:
    bool VersionTest() override;
    // The users key (root and path) and the preferences file of one profile ("" when none).
    virtual HKEY UsersRoot() const;
    virtual const char* UsersKey() const;
    virtual std::string PreferencesFile(const std::string& profileKey) const;

private:
    using PreferenceSetter = std::function<void(CMailUserRecord&, const std::string&)>;
    // Hands every user and the value of the preference name in the user's preferences file to
    // apply; a user whose file cannot be opened is skipped.
    void SetFromPreference(const char* name, const PreferenceSetter& apply);
};

// Communicator 4.5 and later; the preferences file is found through the profile's default
// server's "popstatePath".
class CCommunicatorServersClient : public CCommunicatorClient {
public:
    CCommunicatorServersClient();
    // The common pattern: every registry failure gives false.
    bool Detect() override;

protected:
    bool VersionTest() override;
    HKEY UsersRoot() const override;
    const char* UsersKey() const override;
    std::string PreferencesFile(const std::string& profileKey) const override;
};

} // namespace qv::console
