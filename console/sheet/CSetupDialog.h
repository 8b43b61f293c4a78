#pragma once
// CSetupDialog: the configuration sheet, seven tabs: Printing Instructions, Schedule,
// Connection, E-mail Accounts, Connection Test, Options, About. It opens on the tab that was
// active when it was last closed ("LastTab" under the product key) and stores that tab again
// when it closes, by OK or by Cancel.

#include "console/ConfigurationHooks.h"
#include "console/sheet/CBaseSetupSheet.h"
#include "platform/wintypes.h"

#include <memory>

namespace qv::console {

class CSetupDialog : public CBaseSetupSheet {
public:
    static constexpr int kPageCount = 7;

    CSetupDialog(UINT captionId, QWidget* parent, int startPage);

    // With connectionTest, the Connection Test tab becomes the start page; then the start page
    // is activated (before the sheet is shown: the tab it opens on).
    void SelectStartPage(bool connectionTest);

    void done(int result) override;

private:
    void ReadLastTab();
    void WriteLastTab();
};

// The configuration sheet as the tray menu drives it (the console's makeSheet hook).
std::unique_ptr<IConfigurationSheet> MakeConfigurationSheet();

} // namespace qv::console
