#pragma once
// The wizard-mode flag: Services "RunWizard", a one-byte flag under the product key. The set-up
// wizard runs at start-up while it is set or missing; the wizard's Finish clears it. The pages
// read it to tell the wizard from the configuration sheet.

namespace qv::console {

// True when the flag is non-zero or missing, and after any registry failure (a failure other
// than "not found" is also reported to the host's log).
bool IsRunWizardSet();

// Writes the flag as a single byte 0. False (and the failure reported) when it cannot be
// written.
bool ClearRunWizard();

} // namespace qv::console
