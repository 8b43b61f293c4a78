// The About page: the host program's name, version and notice, the installed modules (library
// or program form) and plug-ins in their order, each module's file information from its version
// record, the user's name with the notices, and the hot areas' help.

#include "console/sheet/CAboutBoxDlg.h"
#include "console/sheet/CModuleListBox.h"
#include "console/sheet/tests/SheetTestSupport.h"
#include "console/tests/ConsoleTestSupport.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

#include <filesystem>

namespace qv::console::test {
namespace {

namespace fs = std::filesystem;

// A built module that carries a version record.
const std::string kRecordModule = std::string(QV_BIN_DIR) + "/libCharString.so";

class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex");
        RegDeleteTreeA(HKEY_CLASSES_ROOT, "CLSID\\{11111111-0000-0000-0000-000000000001}");
        install = qv::test::MakeTempDir("install");
    }

    void Install(const std::string& fileName, const std::string& from = kRecordModule)
    {
        fs::copy_file(from, install + "/" + fileName);
    }

    void UseInstallFolder(const std::string& extra = "")
    {
        ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex]\n\"Install Directory\"=\"" + install +
                       "\"\n" + extra);
    }

    // How many of the page's labels that are not hidden say the text.
    static int LabelsSaying(const CAboutBoxDlg& about, const QString& text)
    {
        int count = 0;
        for (const QLabel* label : about.findChildren<QLabel*>())
            count += !label->isHidden() && label->text().contains(text) ? 1 : 0;
        return count;
    }

    static std::vector<std::string> Names(const QListWidget* list)
    {
        std::vector<std::string> names;
        for (int i = 0; i < list->count(); ++i)
            names.push_back(list->item(i)->text().toStdString());
        return names;
    }

    std::string install;
};

TEST_F(AboutBoxTest, ListsInstalledModulesAndPlugInsInOrderWithTheirPaths)
{
    Install("Quorvex");
    Install("MailStore");             // only in program form
    Install("libSetupConsole.so");
    Install("PrintWorker");
    Install("libPrintWorker.so");     // the library form wins
    const std::string plugin = install + "/libPopFetcher.so";
    Install("libPopFetcher.so");
    UseInstallFolder(
        "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Servers\\A]\n"
        "\"Class\"=\"{11111111-0000-0000-0000-000000000001}\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Servers\\B]\n"
        "\"Class\"=\"{11111111-0000-0000-0000-000000000001}\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Servers\\C]\n"
        "\"Class\"=\"{11111111-0000-0000-0000-000000000099}\"\n"
        "[HKEY_CLASSES_ROOT\\CLSID\\{11111111-0000-0000-0000-000000000001}]\n@=\"POP3 Pull\"\n"
        "[HKEY_CLASSES_ROOT\\CLSID\\{11111111-0000-0000-0000-000000000001}\\InprocServer32]\n@=\"" +
        plugin + "\"\n");
    CAboutBoxDlg about(kRecordModule);
    about.Initialise();
    CModuleListBox* modules = about.ModuleList();
    EXPECT_EQ(Names(modules),
              (std::vector<std::string>{"Quorvex", "POP3 Pull", "POP3 Pull", "MailStore", "PrintWorker", "SetupConsole"}));
    EXPECT_EQ(*modules->GetModulePath(3), install + "/MailStore");
    EXPECT_EQ(*modules->GetModulePath(4), install + "/libPrintWorker.so");
    EXPECT_EQ(*modules->GetModulePath(1), plugin);
    EXPECT_EQ(modules->GetModulePath(6), nullptr);
    EXPECT_EQ(modules->GetModulePath(-1), nullptr);

    EXPECT_EQ(about.findChild<QLabel*>("1196")->text(), "Quorvex   Version 1.0.0");
    // The legal notice of the version record says it: the page says it once.
    EXPECT_EQ(LabelsSaying(about, "All rights reserved."), 1);
    EXPECT_EQ(modules->currentRow(), 0);
    EXPECT_EQ(Names(about.FileList()),
              (std::vector<std::string>{"Filename: libCharString.so", "Company Name: Zantor", "File Version: 1.0.0.0"}));
}

TEST_F(AboutBoxTest, ModuleWithoutVersionRecordEmptiesTheFileList)
{
    Install("Quorvex");
    qv::test::WriteFile(install + "/libDialLink.so", "not a module");
    UseInstallFolder();
    CAboutBoxDlg about(kRecordModule);
    about.Initialise();
    ASSERT_EQ(Names(about.ModuleList()), (std::vector<std::string>{"Quorvex", "DialLink"}));
    EXPECT_EQ(about.FileList()->count(), 3);
    about.ModuleList()->setCurrentRow(1);
    EXPECT_EQ(about.FileList()->count(), 0);
}

TEST_F(AboutBoxTest, WithoutInstallFolderOnlyPlugInsAreListed)
{
    Install("libPopFetcher.so");
    ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Servers\\A]\n"
                   "\"Class\"=\"{11111111-0000-0000-0000-000000000001}\"\n"
                   "[HKEY_CLASSES_ROOT\\CLSID\\{11111111-0000-0000-0000-000000000001}]\n@=\"POP3 Pull\"\n"
                   "[HKEY_CLASSES_ROOT\\CLSID\\{11111111-0000-0000-0000-000000000001}\\InprocServer32]\n@=\"" +
                   install + "/libPopFetcher.so\"\n");
    CAboutBoxDlg about(kRecordModule);
    about.Initialise();
    EXPECT_EQ(Names(about.ModuleList()), (std::vector<std::string>{"POP3 Pull"}));
}

TEST_F(AboutBoxTest, HostWithoutVersionRecordKeepsTheTemplateTextsAndAnEmptyList)
{
    Install("Quorvex");
    qv::test::WriteFile(install + "/plain", "text");
    UseInstallFolder();
    CAboutBoxDlg about(install + "/plain");
    about.Initialise();
    EXPECT_EQ(about.findChild<QLabel*>("1196")->text(), "Name And Version");
    EXPECT_EQ(LabelsSaying(about, "All rights reserved."), 1);
    EXPECT_EQ(about.ModuleList()->count(), 0);
}

TEST_F(AboutBoxTest, NoticesStartWithTheStoredUserName)
{
    ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\UserInfo]\n\"User\"=\"Ada Lovelace\"\n");
    CAboutBoxDlg about(kRecordModule);
    about.Initialise();
    const QString text = about.findChild<QPlainTextEdit*>("1232")->toPlainText();
    EXPECT_TRUE(text.startsWith("Ada Lovelace\n\nWarning:")) << text.toStdString();
    EXPECT_TRUE(text.contains("Eudora")) << text.toStdString();

    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex");
    CAboutBoxDlg anonymous(kRecordModule);
    anonymous.Initialise();
    EXPECT_TRUE(anonymous.findChild<QPlainTextEdit*>("1232")->toPlainText().startsWith("Warning:"));
}

TEST_F(AboutBoxTest, RightClickOnAHotAreaOpensItsHelpAndTheHelpButtonThePageHelp)
{
    HelpPages help({6900, 7000, 7100, 13000});
    CAboutBoxDlg about(kRecordModule);
    about.resize(600, 500);
    about.show();
    QWidget* view = about.ModuleList()->viewport();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(view, &click);
    ASSERT_EQ(help.Opened().size(), 1u);
    EXPECT_TRUE(help.OpenedContext(7000));
    about.OnHelp();
    EXPECT_TRUE(help.OpenedContext(13000));
}

} // namespace
} // namespace qv::console::test
