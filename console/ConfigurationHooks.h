#pragma once
// Where the tray menu and Startup reach the configuration sheet, the set-up wizard and the
// mail-program adapters, which live in their own parts of the console. The module's application
// object installs them when the console library loads (SetupConsoleModule.cpp): each part sets
// its own member of the hooks. A hook that is not installed is logged and skipped, so the tray
// and the relay keep working without it.

#include <memory>

struct IUtility;

namespace qv::console {

// The configuration sheet as the tray menu drives it. One exists while it is shown.
class IConfigurationSheet {
public:
    virtual ~IConfigurationSheet() = default;
    // Makes the Connection Test page the start page when connectionTest is set, then activates
    // the start page (before the sheet is shown: the page it opens on).
    virtual void SelectStartPage(bool connectionTest) = 0;
    // Raises the sheet that is shown.
    virtual void BringToForeground() = 0;
    // Shows the sheet modally; returns when it has been closed. The host's window keeps
    // receiving its messages meanwhile.
    virtual void RunModal() = 0;
    // Ends the modal run as if Cancel had been pressed.
    virtual void EndAsCancelled() = 0;
};

struct ConfigurationHooks {
    // The set-up wizard step of Startup (what WizardMain does): true to go on, false when the
    // user cancelled the wizard or the registry could not be read.
    bool (*wizardMain)(IUtility* host) = nullptr;
    // A new configuration sheet (caption "Quorvex"); null when it cannot be made.
    std::unique_ptr<IConfigurationSheet> (*makeSheet)() = nullptr;
    // The mail-program adapters' walk at Shutdown (RestoreMailClientHosts).
    void (*restoreMailClientHosts)() = nullptr;
};

// Installs the hooks (all members: to set one, change a copy of GetConfigurationHooks()). The
// UI thread calls them.
void SetConfigurationHooks(const ConfigurationHooks& hooks);
const ConfigurationHooks& GetConfigurationHooks();

// WizardMain: the wizard hook, or true (and a log line) when none is installed.
bool RunWizardMain(IUtility* host);

} // namespace qv::console
