#pragma once
// Whether the console may show its windows: only where the process has a display. Without one
// (an unattended relay on Qt's offscreen platform) nothing is shown and nothing waits for a
// user; the console logs what it would have shown.

namespace qv::console {

bool CanShowDialogs();

// Tests that drive the dialogs on the offscreen platform answer for the display.
void SetCanShowDialogsForTesting(bool canShow);

} // namespace qv::console
