#include "localpop/LocalPop3Event.h"

#include "platform/registry/Registry.h"
#include "platform/sync/Sync.h"

namespace qv::popdepot {

namespace {

// True when the setting asks for the event to start reset.
bool StartsSuspended()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSocketHookKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    LONG rc = RegQueryValueExA(key, "SetInitialHookSuspend", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    bool suspended = false;
    if (rc == ERROR_FILE_NOT_FOUND) {
        const DWORD zero = 0;
        RegSetValueExA(key, "SetInitialHookSuspend", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero);
    } else if (rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value) {
        suspended = value != 0;
    }
    RegCloseKey(key);
    return suspended;
}

} // namespace

HANDLE CreateLocalPop3Event()
{
    return CreateEventA(nullptr, TRUE, StartsSuspended() ? FALSE : TRUE, kServerEventName);
}

} // namespace qv::popdepot
