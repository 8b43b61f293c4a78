#pragma once
// A window handle for a Qt combo box, so that the list fillers of SetupAssist (which send
// combo-box messages to a window) fill an installer's QComboBox.
//
// The window takes CB_ADDSTRING (appends the item; CB_ERRSPACE when the box holds its maxCount
// items already) and CB_SELECTSTRING (ComboBox.h). It lives on the calling thread, which must be
// the combo box's; it is destroyed with DestroyWindow, or with the combo box.

#include "platform/wintypes.h"

class QComboBox;

namespace qv::setup {

__attribute__((visibility("default"))) HWND ComboBoxWindow(QComboBox* combo);

} // namespace qv::setup
