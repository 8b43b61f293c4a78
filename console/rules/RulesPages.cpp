// The printing-instruction pages' factories (they replace the frames' stand-ins).

#include "console/rules/CRuleDialog.h"
#include "console/rules/CRulesPropertyPage.h"
#include "console/sheet/SheetPages.h"

namespace qv::console {

std::unique_ptr<CSheetPage> MakeRuleDialog()
{
    return std::make_unique<CRuleDialog>();
}

std::unique_ptr<CSheetPage> MakeRulesPropertyPage()
{
    return std::make_unique<CRulesPropertyPage>();
}

} // namespace qv::console
