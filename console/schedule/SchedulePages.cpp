// The schedule pages' factories (they replace the frames' stand-ins).

#include "console/schedule/CSchedulePropertyPage.h"
#include "console/schedule/scheduletab.h"
#include "console/sheet/SheetPages.h"

namespace qv::console {

std::unique_ptr<CSheetPage> MakeScheduleTab()
{
    return std::make_unique<scheduletab>();
}

std::unique_ptr<CSheetPage> MakeSchedulePropertyPage()
{
    return std::make_unique<CSchedulePropertyPage>();
}

} // namespace qv::console
