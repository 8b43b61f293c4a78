#pragma once
// The set-up wizard: eight steps that run once, at the first start after installation, before
// the tray icon is shown. Cancel keeps the wizard flag, so the wizard runs again at the next
// start; Finish clears it.

#include "console/sheet/CBaseSetupSheet.h"

#include <memory>

struct IUtility;

namespace qv::console {

// The wizard's frame with its eight steps (wizard mode, caption "Welcome"), not yet shown.
std::unique_ptr<CBaseSetupSheet> MakeSetupWizard();

// Hides the host's background window, runs the wizard modally and, after Finish, says
// "Installation complete.". CBaseSetupSheet::kWizardFinished, or kCancelled (2).
int RunSetupWizard(IUtility* host);

// The wizard step of the console's start-up (WizardMain): true at once when the wizard flag is
// clear, and without a display (the wizard stays due); false when the user cancelled the wizard
// or the registry failed; otherwise, after the wizard, the host stores its welcome message and
// the answer is true.
bool SetupWizardMain(IUtility* host);

} // namespace qv::console
