#pragma once
// CConnectionTypePage: step 2 of the set-up wizard, "Connection Type": the connection tab shown
// inside the step. Next stores the choice once the tab has checked it.

#include "console/sheet/CBaseInstallPage.h"

namespace qv::console {

class CConnectionTab;

class CConnectionTypePage : public CBaseInstallPage {
public:
    static constexpr int kTemplateId = 200;
    static constexpr int kHelpContext = 9500;

    explicit CConnectionTypePage(QWidget* parent = nullptr);
    ~CConnectionTypePage() override;

    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnWizardNext() override;

    CConnectionTab* Tab() const { return m_tab; }

private:
    CConnectionTab* m_tab = nullptr; // a child widget of the step
};

} // namespace qv::console
