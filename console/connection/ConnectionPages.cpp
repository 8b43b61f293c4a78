// The connection pages' factories (they replace the frames' stand-ins).

#include "console/connection/CConnectionTab.h"
#include "console/connection/CConnectionTypePage.h"
#include "console/sheet/SheetPages.h"

namespace qv::console {

std::unique_ptr<CSheetPage> MakeConnectionTab()
{
    return std::make_unique<CConnectionTab>();
}

std::unique_ptr<CSheetPage> MakeConnectionTypePage()
{
    return std::make_unique<CConnectionTypePage>();
}

} // namespace qv::console
