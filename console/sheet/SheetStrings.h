#pragma once
// The texts of the configuration sheet, the set-up wizard, the Options tab and the About page:
// entries of the console's string table ("SetupConsole"), added by this library when first used.

#include "platform/wintypes.h"

#include <QString>

#include <string>

namespace qv::console {

enum SheetString : UINT {
    kStrLegalWarning = 4,           // legal warning against unauthorised reproduction
    kStrTrademarks = 32,            // trademark notices of the supported mail programs
    kStrSheetProductName = 102,     // "Quorvex"
    kStrHelpFileName = 1230,        // the help folder's name beside the host program
    kStrSetupCaption = 1233,        // "Quorvex Setup"
    kStrQuitSetupQuestion = 1234,
    kStrSetupInterrupted = 1235,
    kStrModuleQuorvex = 1236,
    kStrModuleHtmlPrinter = 1237,
    kStrModuleMailStore = 1238,
    kStrModuleMimeReader = 1239,
    kStrModulePrintPlanner = 1240,
    kStrModulePrintWorker = 1241,
    kStrModuleDialLink = 1242,
    kStrModulePopDepot = 1244,
    kStrModuleCharString = 1245,
    kStrModuleInstall = 1246,
    kStrModuleSetupConsole = 1247,
    kStrVersionBlock = 1248,        // "\StringFileInfo\040904B0\"
    kStrVersionWord = 1254,         // "   Version "
    kStrFileNameLine = 1258,        // "Filename: %s"
    kStrCompanyLine = 1259,         // "Company Name: %s"
    kStrFileVersionLine = 1260,     // "File Version: %s"
    kStrPageFontFace = 1261,        // "Roman"
    kStrWizardCaption = 1287,       // "Welcome"
    kStrModuleFreshet = 1293,
    kStrAllFieldsRequired = 1299,   // "All fields must be completed."
    kStrModuleUnInstall = 1314,
    kStrFinishText = 1332,
    kStrFinishIconText = 1334,
    kStrWelcomeText = 1348,         // "... the final %s setup process."
    kStrInvalidFileName = 1349,
    kStrBrowseSoundTitle = 1350,    // "Browse for Sound File"
    kStrChooseApplication = 1354,
    kStrBrowseProgramTitle = 1357,  // "Browse for E-mail Application"
};

// The text of id ("" when the table has none).
std::string SheetText(UINT id);
QString SheetQText(UINT id);

} // namespace qv::console
