#pragma once
// The host program's entry: runs the relay until it is closed and returns the exit code
// (HostLimits.h). It takes no command line. A Qt application object must exist before it is
// called (HostApplication.h).

#include "platform/wintypes.h"

namespace qv::host {

int WinMain(HINSTANCE instance);

} // namespace qv::host
