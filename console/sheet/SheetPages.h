#pragma once
// The pages of the configuration sheet and of the set-up wizard, made by the parts of the
// console that own them. The frames (CSetupDialog, the wizard) build their pages only through
// these functions.

#include "console/sheet/CSheetPage.h"

#include <memory>

namespace qv::console {

// Configuration sheet tabs, in tab order.
std::unique_ptr<CSheetPage> MakeRuleDialog();        // CRuleDialog, 208 "Printing Instructions"
std::unique_ptr<CSheetPage> MakeScheduleTab();       // scheduletab, 214 "Schedule"
std::unique_ptr<CSheetPage> MakeConnectionTab();     // CConnectionTab, 217 "Connection"
std::unique_ptr<CSheetPage> MakeEmailOptionsTab();   // CEmailOptionsTab, 1 "E-mail Accounts"
// CPopTestTab, 222 "Connection Test"; accountsTab is the sheet's E-mail Accounts tab.
std::unique_ptr<CSheetPage> MakePopTestTab(CSheetPage* accountsTab);
std::unique_ptr<CSheetPage> MakeOptionsTab();        // COptionsTab, 223 "Options"
std::unique_ptr<CSheetPage> MakeAboutBox();          // CAboutBoxDlg, 213 "About"

// Set-up wizard steps 2 to 6 (steps 1, 7 and 8 belong to the wizard itself).
std::unique_ptr<CSheetPage> MakeConnectionTypePage();   // CConnectionTypePage, 200
std::unique_ptr<CSheetPage> MakeMailSettingsPage();     // CMailSettingsPage, 107
std::unique_ptr<CSheetPage> MakePopTestPage();          // CPopTestPage, 108
std::unique_ptr<CSheetPage> MakeSchedulePropertyPage(); // CSchedulePropertyPage, 125
std::unique_ptr<CSheetPage> MakeRulesPropertyPage();    // CRulesPropertyPage, 126

} // namespace qv::console
