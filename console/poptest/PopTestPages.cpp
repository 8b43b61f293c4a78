// The factories of the connection test's forms, as the configuration sheet and the wizard make
// them.

#include "console/poptest/CPopTestPage.h"
#include "console/poptest/CPopTestTab.h"
#include "console/sheet/SheetPages.h"

namespace qv::console {

std::unique_ptr<CSheetPage> MakePopTestTab(CSheetPage* accountsTab)
{
    return std::make_unique<CPopTestTab>(accountsTab);
}

std::unique_ptr<CSheetPage> MakePopTestPage()
{
    return std::make_unique<CPopTestPage>();
}

} // namespace qv::console
