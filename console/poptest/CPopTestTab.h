#pragma once
// CPopTestTab: the "Connection Test" tab of the configuration sheet. It tests the enabled
// accounts, every account ("Test all accounts", 1036) or also the failed ones ("Test accounts
// with errors", 1034). Before a test, the E-mail Accounts tab's unsaved changes are saved so
// that the test sees the accounts as shown; after a good test the host's pull-failed flag is
// cleared.

#include "console/poptest/CPopTestForm.h"

class QCheckBox;

namespace qv::console {

class CEmailOptionsTab;

class CPopTestTab : public CPopTestForm {
public:
    static constexpr int kTemplate = 222;
    enum Box { kTestAll = 1036, kTestFailed = 1034 };

    // accountsTab: the sheet's E-mail Accounts tab (may be null).
    explicit CPopTestTab(CSheetPage* accountsTab, QWidget* parent = nullptr);

    bool OnSetActive() override;

protected:
    void BeforeStart() override;
    Filter CurrentFilter() const override;
    void SetControlsRunning(bool running) override;
    void AfterTest() override;
    void ReportSuccess(const std::string& details) override;
    const char* AccountsPlace() const override { return "tab"; }
    std::string HowToTestUnticked() const override;

private:
    void UpdateBoxes();

    CEmailOptionsTab* m_accounts;
    QCheckBox* m_testAll = nullptr;
    QCheckBox* m_testFailed = nullptr;
    bool m_boxesSet = false;
};

} // namespace qv::console
