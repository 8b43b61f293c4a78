#include "console/sheet/SheetStrings.h"

#include "console/ConsoleStrings.h"
#include "platform/resources/Resources.h"

namespace qv::console {

namespace {

const StringTableEntry kStrings[] = {
    {kStrLegalWarning,
     "Warning: this computer program is protected by copyright law and international treaties. "
     "Unauthorized reproduction or distribution of this program, or any portion of it, may result "
     "in severe civil and criminal penalties, and will be prosecuted to the maximum extent possible "
     "under the law."},
    {kStrTrademarks,
     "\r\n\r\nMicrosoft, Outlook, Outlook Express and Internet Mail and News are trademarks of "
     "Microsoft Corporation."
     "\r\n\r\nNetscape Navigator and Netscape Communicator are trademarks of Netscape "
     "Communications Corporation."
     "\r\n\r\nEudora Pro and Eudora Light are trademarks of QUALCOMM Incorporated."},
    {kStrSheetProductName, "Quorvex"},
    {kStrHelpFileName, "help"},
    {kStrSetupCaption, "Quorvex Setup"},
    {kStrQuitSetupQuestion,
     "Setup is not yet complete. If you quit now, the product will not be installed properly.\n\n"
     "Quit now?"},
    {kStrSetupInterrupted,
     "Quorvex setup was interrupted before your new software was fully installed.\n\n"
     "The next time you start Quorvex, Quorvex setup will run again. You may complete the "
     "installation then."},
    {kStrModuleQuorvex, "Quorvex"},
    {kStrModuleHtmlPrinter, "HtmlPrinter"},
    {kStrModuleMailStore, "MailStore"},
    {kStrModuleMimeReader, "MimeReader"},
    {kStrModulePrintPlanner, "PrintPlanner"},
    {kStrModulePrintWorker, "PrintWorker"},
    {kStrModuleDialLink, "DialLink"},
    {kStrModulePopDepot, "PopDepot"},
    {kStrModuleCharString, "CharString"},
    {kStrModuleInstall, "Install"},
    {kStrModuleSetupConsole, "SetupConsole"},
    {kStrVersionBlock, "\\StringFileInfo\\040904B0\\"},
    {kStrVersionWord, "   Version "},
    {kStrFileNameLine, "Filename: %s"},
    {kStrCompanyLine, "Company Name: %s"},
    {kStrFileVersionLine, "File Version: %s"},
    {kStrPageFontFace, "Roman"},
    {kStrWizardCaption, "Welcome"},
    {kStrModuleFreshet, "Freshet"},
    {kStrAllFieldsRequired, "All fields must be completed."},
    {kStrModuleUnInstall, "UnInstall"},
    {kStrFinishText, "This completes the set up and installation of Quorvex.  \nClick \"Finish\" to continue."},
    {kStrFinishIconText,
     "Once installed, the Quorvex icon will appear in the system tray. You can double click on this "
     "icon to open Quorvex and change the current settings"},
    {kStrWelcomeText, "The following screens walk you through the final %s setup process."},
    {kStrInvalidFileName, "The filename you typed in is invalid.  Try typing the filename in again."},
    {kStrBrowseSoundTitle, "Browse for Sound File"},
    {kStrChooseApplication,
     "If more than one E-mail application is shown, choose the one you want to use\nwith Quorvex."},
    {kStrBrowseProgramTitle, "Browse for E-mail Application"},
};

HINSTANCE SheetInstance()
{
    // The console's own table first, so that these entries join it.
    static HINSTANCE instance = (ConsoleInstance(), RegisterStringTable("SetupConsole", kStrings));
    return instance;
}

} // namespace

std::string SheetText(UINT id)
{
    return LoadStringText(SheetInstance(), id);
}

QString SheetQText(UINT id)
{
    return QString::fromStdString(SheetText(id));
}

} // namespace qv::console
