// The factories of the e-mail account pages, as the configuration sheet and the wizard make them.

#include "console/accounts/CEmailOptionsTab.h"
#include "console/accounts/CMailSettingsPage.h"
#include "console/sheet/SheetPages.h"

namespace qv::console {

std::unique_ptr<CSheetPage> MakeEmailOptionsTab()
{
    return std::make_unique<CEmailOptionsTab>();
}

std::unique_ptr<CSheetPage> MakeMailSettingsPage()
{
    return std::make_unique<CMailSettingsPage>();
}

} // namespace qv::console
