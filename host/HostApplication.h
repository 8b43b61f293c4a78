#pragma once
// The Qt application object of the host process. Printing and message boxes need a GUI
// application in this process, so it is made before anything else: a QApplication, on Qt's
// offscreen platform when there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set).

#include "platform/wintypes.h"

#include <memory>

class QApplication;

namespace qv::host {

// Makes the application object (argv[0] only: the host takes no command line).
std::unique_ptr<QApplication> MakeHostApplication(const char* programName);

// When the desktop session ends (not when a logout that may still be cancelled asks to save),
// posts WM_CLOSE with wParam 0x1234 to window (the close without asking).
void WatchSessionEnd(HWND window);

} // namespace qv::host
