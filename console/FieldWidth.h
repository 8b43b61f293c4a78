#pragma once
// The width of the console's text fields for names and addresses: an ordinary address is shown
// whole, whatever the font.

class QLineEdit;

namespace qv::console {

// Makes the field at least as wide as "firstname.lastname@example.com" in its own font.
void FitOrdinaryAddress(QLineEdit* edit);

} // namespace qv::console
