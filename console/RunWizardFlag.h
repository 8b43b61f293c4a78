#pragma once
// The wizard-mode flag: Services "RunWizard", a one-byte flag under the product key. The set-up
// wizard runs at start-up while it is set or missing; the wizard's Finish clears it. The pages
// read it to tell the wizard from the configuration sheet.

#include <string>

namespace qv::console {

enum class RunWizardState {
    kRun,        // set, missing, or a value of another shape (which gives the default)
    kDone,       // cleared
    kUnreadable, // the registry store failed: nobody can tell (the failure is reported)
};

// The flag; *why gets the store's answer when it is unreadable.
RunWizardState ReadRunWizard(std::string* why = nullptr);

// True when the wizard is due (kRun). After a failure of the store it is false: the pages then
// behave as in the configuration sheet, which changes nothing by itself (the wizard's account
// import does), and the start-up does not run the wizard over settings it cannot read.
bool IsRunWizardSet();

// Writes the flag as a single byte 0. False (and the failure reported, its text in *why) when it
// cannot be written.
bool ClearRunWizard(std::string* why = nullptr);

} // namespace qv::console
