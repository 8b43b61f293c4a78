// SetupProbe's exports.

#include "install/setupprobe/SetupProbe.h"

#include "install/setupprobe/OdbcDrivers.h"
#include "platform/resources/Resources.h"

int Banner()
{
    MessageBoxA(nullptr, "Message from Banner", "SetupProbe Message", MB_OK | MB_ICONINFORMATION);
    return 0;
}

int VerifyODBC()
{
    return qv::setup::IsOdbcDriverRegistered(qv::setup::kDriverName) ? 1 : 0;
}
