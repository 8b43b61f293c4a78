#include "console/sheet/SetupWizard.h"

#include "console/CRegistryException.h"
#include "console/ConsoleDisplay.h"
#include "console/ConsoleHost.h"
#include "console/ConsoleIcons.h"
#include "console/RunWizardFlag.h"
#include "console/sheet/SheetPages.h"
#include "console/sheet/SheetStrings.h"
#include "console/sheet/WizardSteps.h"
#include "interfaces/IUtility.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"

namespace qv::console {

std::unique_ptr<CBaseSetupSheet> MakeSetupWizard()
{
    auto wizard = std::make_unique<CBaseSetupSheet>(SheetQText(kStrWizardCaption), nullptr, 0);
    wizard->AddPageWithId(std::make_unique<CWelcomePage>(), kPageWelcome);
    wizard->AddPageWithId(MakeConnectionTypePage(), kPageConnection);
    wizard->AddPageWithId(MakeMailSettingsPage(), kPageEmailAccounts);
    wizard->AddPageWithId(MakePopTestPage(), kPageConnectionTest);
    wizard->AddPageWithId(MakeSchedulePropertyPage(), kPageSchedule);
    wizard->AddPageWithId(MakeRulesPropertyPage(), kPagePrintingInstructions);
    wizard->AddPageWithId(std::make_unique<CEmailBrowserPage>(), kPagePreferredApplication);
    wizard->AddPageWithId(std::make_unique<CFinishPage>(), kPageFinish);
    wizard->SetWizardMode();
    wizard->setWindowIcon(ConsoleIcon(kIconQuorvex));
    // The set-up stays above other windows until it is done.
    wizard->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return wizard;
}

int RunSetupWizard(IUtility* host)
{
    // The host's window is not a Qt widget: the wizard has no parent; the host's background
    // window is hidden while it runs.
    if (host) {
        if (HWND background = host->GetMainWindow(); background && IsWindow(background))
            ShowWindow(background, SW_HIDE);
    }
    auto wizard = MakeSetupWizard();
    const int result = wizard->RunModal();
    wizard.reset();
    // Anything but Finish leaves the set-up incomplete.
    if (result != CBaseSetupSheet::kWizardFinished)
        return CBaseSetupSheet::kCancelled;
    MessageBoxA(nullptr, "Installation complete.", SheetText(kStrSheetProductName).c_str(), MB_OK);
    return CBaseSetupSheet::kWizardFinished;
}

bool SetupWizardMain(IUtility* host)
{
    try {
        std::string why;
        switch (ReadRunWizard(&why)) {
        case RunWizardState::kDone:
            return true;
        case RunWizardState::kUnreadable:
            // Running the wizard over settings nobody can read could overwrite them: the relay
            // does not start, and says why.
            if (CanShowDialogs())
                MessageBoxA(nullptr, ("Quorvex cannot start: its settings cannot be read.\n\n" + why).c_str(),
                            SheetText(kStrSheetProductName).c_str(), MB_OK | MB_ICONERROR);
            return false;
        case RunWizardState::kRun:
            break;
        }
        // Nobody could answer a wizard without a display: the relay runs with what is stored,
        // and the wizard stays due.
        if (!CanShowDialogs()) {
            LogLine(3, "The set-up wizard cannot be shown without a display; Quorvex runs with the settings "
                       "in the registry store.");
            return true;
        }
        if (RunSetupWizard(host) == CBaseSetupSheet::kCancelled)
            return false;
        if (host)
            host->CreateGreetingMessage();
        return true;
    } catch (const CRegistryException& error) {
        ReportRegistryError(error);
        return false;
    }
}

} // namespace qv::console
