// The module's application object: made when the SetupConsole library is loaded, it registers
// the module's string table and its wave resource, and installs the hooks through which the
// console reaches its configuration sheet, set-up wizard and mail-program adapters
// (ConfigurationHooks.h).

#include "console/CNewMailSound.h"
#include "console/ConfigurationHooks.h"
#include "console/ConsoleStrings.h"
#include "console/mailclients/RestoreMailClientHosts.h"
#include "console/sheet/CSetupDialog.h"
#include "console/sheet/SetupWizard.h"

namespace {

class CSetupConsoleApp {
public:
    CSetupConsoleApp()
    {
        qv::console::ConsoleInstance();
        qv::console::RegisterBlankSound();
        qv::console::ConfigurationHooks hooks;
        // Each part of the console that serves a hook sets its member here.
        hooks.wizardMain = &qv::console::SetupWizardMain;
        hooks.makeSheet = &qv::console::MakeConfigurationSheet;
        hooks.restoreMailClientHosts = &qv::console::RestoreMailClientHosts;
        qv::console::SetConfigurationHooks(hooks);
    }
};

const CSetupConsoleApp theApp;

} // namespace
