#include "console/sheet/CSetupDialog.h"

#include "console/ConsoleHost.h"
#include "console/RegistryAccess.h"
#include "console/RegistryKey.h"
#include "console/sheet/SheetPages.h"
#include "console/sheet/SheetStrings.h"

namespace qv::console {

namespace {

constexpr const char* kLastTabValue = "LastTab";

} // namespace

CSetupDialog::CSetupDialog(UINT captionId, QWidget* parent, int startPage)
    : CBaseSetupSheet(SheetQText(captionId), parent, startPage)
{
    AddPageWithId(MakeRuleDialog(), kPagePrintingInstructions);
    AddPageWithId(MakeScheduleTab(), kPageSchedule);
    AddPageWithId(MakeConnectionTab(), kPageConnection);
    auto accounts = MakeEmailOptionsTab();
    CSheetPage* accountsTab = accounts.get();
    AddPageWithId(std::move(accounts), kPageEmailAccounts);
    AddPageWithId(MakePopTestTab(accountsTab), kPageConnectionTest);
    AddPageWithId(MakeOptionsTab(), kPageOptions);
    AddPageWithId(MakeAboutBox(), kPageAbout);
    SetStartPage(0);
    ReadLastTab();
}

// A "LastTab" that is missing, of another type or too large leaves the first tab.
void CSetupDialog::ReadLastTab()
{
    RegistryKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_QUERY_VALUE, key.Out()) != ERROR_SUCCESS)
        return;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExA(key.Get(), kLastTabValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof value && value < static_cast<DWORD>(GetPageCount()))
        SetStartPage(static_cast<int>(value));
}

void CSetupDialog::WriteLastTab()
{
    const int active = GetActiveIndex();
    if (active >= 0 && active < GetPageCount())
        SetStartPage(active);
    RegistryKey key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(),
                        nullptr) != ERROR_SUCCESS) {
        LogLine(3, "The configuration sheet could not store the tab it was closed on.");
        return;
    }
    const DWORD value = static_cast<DWORD>(GetStartPage());
    RegSetValueExA(key.Get(), kLastTabValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void CSetupDialog::SelectStartPage(bool connectionTest)
{
    if (connectionTest) {
        if (const int index = FindPageById(kPageConnectionTest); index >= 0)
            SetStartPage(index);
    }
    SetActivePage(GetStartPage());
}

void CSetupDialog::done(int result)
{
    WriteLastTab();
    CBaseSetupSheet::done(result);
}

namespace {

class CSetupDialogSheet final : public IConfigurationSheet {
public:
    CSetupDialogSheet() : m_dialog(kStrSheetProductName, nullptr, 0) {}

    void SelectStartPage(bool connectionTest) override { m_dialog.SelectStartPage(connectionTest); }
    void BringToForeground() override
    {
        m_dialog.show();
        m_dialog.raise();
        m_dialog.activateWindow();
    }
    void RunModal() override { m_dialog.RunModal(); }
    void EndAsCancelled() override { m_dialog.EndAsCancelled(); }

private:
    CSetupDialog m_dialog;
};

} // namespace

std::unique_ptr<IConfigurationSheet> MakeConfigurationSheet()
{
    try {
        return std::make_unique<CSetupDialogSheet>();
    } catch (const CRegistryException& error) {
        ReportRegistryError(error);
        return nullptr;
    }
}

} // namespace qv::console
