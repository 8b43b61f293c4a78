#include "console/RunWizardFlag.h"

#include "console/RegistryAccess.h"

namespace qv::console {

namespace {

constexpr const char* kRunWizardValue = "RunWizard";

} // namespace

RunWizardState ReadRunWizard(std::string* why)
{
    try {
        BYTE flag = 0;
        RegReadBool(HKEY_LOCAL_MACHINE, kServicesKey, kRunWizardValue, &flag);
        return flag != 0 ? RunWizardState::kRun : RunWizardState::kDone;
    } catch (const CRegistryException& error) {
        // Missing, or not a one-byte flag: the default, which is to run the wizard.
        const LONG code = error.GetCode();
        if (code == ERROR_FILE_NOT_FOUND)
            return RunWizardState::kRun;
        ReportRegistryError(error);
        if (code == kErrorInvalidData || code == ERROR_MORE_DATA)
            return RunWizardState::kRun;
        if (why)
            *why = error.GetText();
        return RunWizardState::kUnreadable;
    }
}

bool IsRunWizardSet()
{
    return ReadRunWizard() == RunWizardState::kRun;
}

bool ClearRunWizard(std::string* why)
{
    try {
        RegWriteBool(HKEY_LOCAL_MACHINE, kServicesKey, kRunWizardValue, false);
        return true;
    } catch (const CRegistryException& error) {
        ReportRegistryError(error);
        if (why)
            *why = error.GetText();
        return false;
    }
}

} // namespace qv::console
