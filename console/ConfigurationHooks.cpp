#include "console/ConfigurationHooks.h"

#include "console/ConsoleHost.h"

namespace qv::console {

namespace {

ConfigurationHooks g_hooks;

} // namespace

void SetConfigurationHooks(const ConfigurationHooks& hooks)
{
    g_hooks = hooks;
}

const ConfigurationHooks& GetConfigurationHooks()
{
    return g_hooks;
}

bool RunWizardMain(IUtility* host)
{
    if (!g_hooks.wizardMain) {
        LogLine(2, "The set-up wizard is not available; Quorvex starts with the stored settings.");
        return true;
    }
    return g_hooks.wizardMain(host);
}

} // namespace qv::console
