// The uninstall library's exports.

#include "install/uninstall/UninstallExports.h"

#include "install/chainorder/CHookLibrary.h"
#include "install/uninstall/OdbcIniFile.h"
#include "install/uninstall/UninstallSteps.h"
#include "platform/resources/Resources.h"
#include "popfetch/HostsPinner.h"

using namespace qv::uninstall;

extern "C" {

int UninstInitialize(HWND owner)
{
    if (IsHostRunning()) {
        MessageBoxA(owner, kCannotUninstallText, kCannotUninstallCaption, MB_OK | MB_ICONWARNING);
        return -1;
    }
    // Both read their file's setting from the product key, which goes in the second step: they
    // are made first, so the hosts file and hook library the settings name are the ones cleaned.
    HostsPinner hosts;
    CHookLibrary hook;

    RemoveMessagesAndLeftovers();
    RemoveProductKey();
    (void)RemoveDataSource(OdbcIniPath(), kDataSourceName);
    RemoveSocketHook(hook);
    RemoveLogonEntry();
    (void)hosts.RemoveAll();
    return 0;
}

int UninstUnInitialize()
{
    return 1;
}

} // extern "C"
