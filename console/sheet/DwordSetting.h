#pragma once
// Number settings edited in a text field: read clamped into their range, written only when the
// entry lies in its range. Shared by the console's pages.

#include "platform/registry/Registry.h"

#include <QString>

#include <optional>

class QLineEdit;
class QWidget;

namespace qv::console {

// A REG_DWORD value clamped into [minimum, maximum]; a missing value or one of another type
// gives def (not clamped). With an edit, the edit shows the value in decimal.
DWORD ReadDwordSetting(HKEY key, const char* valueName, DWORD def, QLineEdit* edit, DWORD minimum, DWORD maximum);

// The edit's text as a decimal number, checked before anything is stored. Within [minimum,
// maximum]: true, and *value holds it. Otherwise, when the edit is enabled, the user is asked for
// a value in the range (naming the field and what was typed, when field is given), the edit takes
// the focus and the answer is false (the caller stores nothing); a disabled edit says nothing and
// gives true with no value (its setting is left as stored).
bool TakeDwordEntry(QLineEdit* edit, DWORD minimum, DWORD maximum, std::optional<DWORD>* value,
                    const char* field = nullptr);

// The edit's text as a number: decimal digits, with blanks before and after; false for anything
// else (a text without digits, a sign, digits followed by other characters, as in "2 670", where
// the number would be another than the one typed) and for a number that a REG_DWORD cannot hold.
bool ParseDwordEntry(const QString& text, DWORD* value);

} // namespace qv::console
