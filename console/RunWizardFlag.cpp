#include "console/RunWizardFlag.h"

#include "console/RegistryAccess.h"

namespace qv::console {

namespace {

constexpr const char* kRunWizardValue = "RunWizard";

} // namespace

bool IsRunWizardSet()
{
    try {
        BYTE flag = 0;
        RegReadBool(HKEY_LOCAL_MACHINE, kServicesKey, kRunWizardValue, &flag);
        return flag != 0;
    } catch (const CRegistryException& error) {
        if (error.GetCode() != ERROR_FILE_NOT_FOUND)
            ReportRegistryError(error);
        return true;
    }
}

bool ClearRunWizard()
{
    try {
        RegWriteBool(HKEY_LOCAL_MACHINE, kServicesKey, kRunWizardValue, false);
        return true;
    } catch (const CRegistryException& error) {
        ReportRegistryError(error);
        return false;
    }
}

} // namespace qv::console
