#pragma once
// The set-up wizard's own steps: Welcome (step 1), Preferred E-Mail Application (step 7, the
// Options tab inside) and Initial Configuration Complete (step 8, whose Finish clears the
// wizard flag so that the wizard does not run again).

#include "console/sheet/CBaseInstallPage.h"
#include "console/sheet/CTabHost.h"

class QLabel;

namespace qv::console {

class CWelcomePage : public CBaseInstallPage {
public:
    static constexpr int kTemplateId = 106;
    static constexpr int kHelpContext = 9000;
    explicit CWelcomePage(QWidget* parent = nullptr);
    bool OnSetActive() override;
};

class CEmailBrowserPage : public CBaseInstallPage {
public:
    static constexpr int kTemplateId = 240;
    static constexpr int kHelpContext = 9300;
    explicit CEmailBrowserPage(QWidget* parent = nullptr);
    ~CEmailBrowserPage() override;

    bool OnSetActive() override;
    bool OnKillActive() override;
    // Moves on only when the Options tab has stored its choice.
    bool OnWizardNext() override;

    CTabHost& Host() { return m_host; }

private:
    QWidget* m_tabArea = nullptr;
    bool m_created = false;
    CTabHost m_host;
};

class CFinishPage : public CBaseInstallPage {
public:
    static constexpr int kTemplateId = 109;
    static constexpr int kHelpContext = 9000;
    explicit CFinishPage(QWidget* parent = nullptr);
    bool OnSetActive() override;
    bool OnWizardBack() override;
    bool OnWizardFinish() override;
};

} // namespace qv::console
