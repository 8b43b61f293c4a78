#pragma once
// CMailSettingsPage: step 3 of the set-up wizard. It hosts one E-mail Accounts tab as a child;
// Next saves the tab's store.

#include "console/sheet/CSheetPage.h"

namespace qv::console {

class CEmailOptionsTab;

class CMailSettingsPage : public CSheetPage {
public:
    static constexpr int kTemplate = 107;
    static constexpr int kHelpContext = 9300;

    explicit CMailSettingsPage(QWidget* parent = nullptr);
    ~CMailSettingsPage() override;

    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnWizardNext() override;

    CEmailOptionsTab* Tab() const { return m_tab; }

private:
    CEmailOptionsTab* m_tab; // a child widget: destroyed with the page
};

} // namespace qv::console
