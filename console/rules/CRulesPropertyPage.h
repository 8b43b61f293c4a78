#pragma once
// CRulesPropertyPage: step 6 of the set-up wizard, "Printing Instructions": the printing-
// instruction page shown inside the step, under a word that says which choice is stored. Next
// stores the choice, and moves on only when it could be kept as chosen.

#include "console/sheet/CBaseInstallPage.h"

#include <memory>

class QLabel;

namespace qv::console {

class CRuleDialog;

class CRulesPropertyPage : public CBaseInstallPage {
public:
    static constexpr int kTemplateId = 126;
    static constexpr int kHelpContext = 9400;

    explicit CRulesPropertyPage(QWidget* parent = nullptr);
    ~CRulesPropertyPage() override;

    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnWizardNext() override;

    // The Add, Edit and Delete commands go to the page inside.
    void Add();
    void Edit();
    void Delete();

    CRuleDialog* Rules() const { return m_rules; }
    QLabel* Intro() const { return m_intro; }

private:
    CRuleDialog* m_rules = nullptr; // a child widget of the step
    QLabel* m_intro = nullptr;      // says which print choice is stored
};

} // namespace qv::console
