#pragma once
// The Qt application object that the window layer's event loops need.

namespace qv::window::detail {

// Makes a QApplication (offscreen without a display) on the calling thread when the process has no Qt application
// object yet. It lives until the process ends.
void EnsureApplication();

} // namespace qv::window::detail
