#pragma once
// Number settings edited in a text field: read clamped into their range, written only when the
// entry lies in its range. Shared by the console's pages.

#include "platform/registry/Registry.h"

#include <QString>

class QLineEdit;
class QWidget;

namespace qv::console {

// A REG_DWORD value clamped into [minimum, maximum]; a missing value or one of another type
// gives def (not clamped). With an edit, the edit shows the value in decimal.
DWORD ReadDwordSetting(HKEY key, const char* valueName, DWORD def, QLineEdit* edit, DWORD minimum, DWORD maximum);

// The edit's text as a decimal number (no digits give 0). Within [minimum, maximum] it is
// written as a REG_DWORD (a write failure is ignored) and the answer is true. Otherwise, when the
// edit is enabled, the user is asked for a value in the range, the edit takes the focus and the
// answer is false (the caller's save is refused); a disabled edit writes nothing and says
// nothing (true).
bool WriteDwordSetting(HKEY key, const char* valueName, QLineEdit* edit, DWORD minimum, DWORD maximum);

// The edit's text as the number WriteDwordSetting stores; false when it lies outside what a
// REG_DWORD holds (a sign or too many digits).
bool ParseDwordEntry(const QString& text, DWORD* value);

} // namespace qv::console
