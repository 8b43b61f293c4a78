#pragma once
// Message boxes on a display: the presenter that MessageBoxA (platform/resources) calls when
// this layer is in use and the process has a screen.

#include "platform/window/Window.h"

#include <string>

namespace qv::window {

// Installs the presenter when the process has a display (HasDisplay); true when installed.
// CreateWindowExA calls it; calling it again does no harm.
bool InstallMessageBoxPresenter();

// Shows a box with Qt Widgets on the application's (GUI) thread, waiting there when called from
// another thread, and returns the answer (IDOK, IDYES, ...). A box that nobody answers within
// timeoutMs (INFINITE: no limit) closes itself with the default button's answer; so does a box
// closed without a button. Without a QApplication the default answer comes back at once.
int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type,
                   DWORD timeoutMs);

// The close of the program (GUI thread): with closed true, every box that another thread waits
// for is answered at once with its close answer (Cancel where the box has it, else its default
// button) and taken down, and later boxes of other threads get that answer without being shown;
// so the GUI thread may wait for those threads to end. False shows them again. Boxes of the GUI
// thread itself are not affected.
void SetMessageBoxesClosed(bool closed);

} // namespace qv::window
