// The configuration sheet: its seven tabs, the tab it opens on ("LastTab"), the Connection Test
// start page, and the tab stored when it closes; and the sheet hook the tray menu uses.

#include "console/sheet/CSetupDialog.h"
#include "console/sheet/SheetStrings.h"
#include "console/sheet/tests/SheetTestSupport.h"
#include "console/tests/ConsoleTestSupport.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

namespace qv::console::test {
namespace {

constexpr const char* kProduct = "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex]\n";

DWORD StoredLastTab()
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    DWORD type = 0, value = 0xFFFF, size = sizeof value;
    EXPECT_EQ(RegQueryValueExA(key, "LastTab", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    return value;
}

class SetupDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex");
    }
};

TEST_F(SetupDialogTest, SevenTabsInOrderWithTheirIds)
{
    CSetupDialog sheet(kStrSheetProductName, nullptr, 0);
    EXPECT_EQ(sheet.windowTitle(), "Quorvex");
    const std::vector<std::pair<QString, int>> expected = {
        {"Printing Instructions", kPagePrintingInstructions}, {"Schedule", kPageSchedule},
        {"Connection", kPageConnection}, {"E-mail Accounts", kPageEmailAccounts},
        {"Connection Test", kPageConnectionTest}, {"Options", kPageOptions}, {"About", kPageAbout}};
    ASSERT_EQ(sheet.GetPageCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(sheet.GetPage(i)->Caption(), expected[i].first) << i;
        EXPECT_EQ(sheet.GetPageId(i), expected[i].second) << i;
        EXPECT_EQ(sheet.GetPage(i)->Frame(), &sheet);
    }
}

TEST_F(SetupDialogTest, OpensOnTheStoredTabWhenItIsAValidPosition)
{
    const struct {
        const char* stored;
        int start;
    } cases[] = {
        {"", 0},
        {"\"LastTab\"=dword:00000006\n", 6},
        {"\"LastTab\"=dword:00000007\n", 0},
        {"\"LastTab\"=dword:ffffffff\n", 0},
        {"\"LastTab\"=\"3\"\n", 0},
    };
    for (const auto& c : cases) {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex");
        ImportRegistry(std::string(kProduct) + c.stored);
        CSetupDialog sheet(kStrSheetProductName, nullptr, 0);
        EXPECT_EQ(sheet.GetStartPage(), c.start) << c.stored;
    }
}

TEST_F(SetupDialogTest, ConnectionTestStartIsStoredAsTheLastTabWhenClosed)
{
    ImportRegistry(std::string(kProduct) + "\"LastTab\"=dword:00000002\n");
    auto sheet = std::make_unique<CSetupDialog>(kStrSheetProductName, nullptr, 0);
    sheet->SelectStartPage(true);
    sheet->show();
    EXPECT_EQ(sheet->GetActiveIndex(), 4);
    sheet->PressCancel();
    EXPECT_EQ(StoredLastTab(), 4u);

    // Without the flag the stored tab is the start page; moving on is stored by OK too.
    sheet = std::make_unique<CSetupDialog>(kStrSheetProductName, nullptr, 0);
    sheet->SelectStartPage(false);
    sheet->show();
    EXPECT_EQ(sheet->GetActiveIndex(), 4);
    sheet->SetActivePage(1);
    sheet->PressOk();
    EXPECT_EQ(StoredLastTab(), 1u);
}

// The hook's sheet runs until it is cancelled, without blocking the program's other windows (the
// tray icon and its menu).
TEST_F(SetupDialogTest, SheetHookRunsTheSheetUntilCancelled)
{
    auto sheet = MakeConfigurationSheet();
    ASSERT_TRUE(sheet);
    sheet->SelectStartPage(true);
    bool seen = false;
    bool blocksOthers = true;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<CSetupDialog*>(window);
            if (!dialog || !dialog->isVisible())
                continue;
            poll.stop();
            seen = dialog->GetActiveIndex() == 4 && dialog->windowTitle() == "Quorvex";
            blocksOthers = dialog->isModal() || QApplication::activeModalWidget() != nullptr;
            sheet->EndAsCancelled();
            return;
        }
    });
    poll.start(5);
    sheet->RunModal();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(blocksOthers);
    EXPECT_EQ(StoredLastTab(), 4u);
}

} // namespace
} // namespace qv::console::test
