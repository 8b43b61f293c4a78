#pragma once
// CSchedulePropertyPage: step 5 of the set-up wizard, "E-Mail Retrieval Schedule": the schedule
// panel under a line that says how the schedule retrieves mail: as stored, then as the user
// picks. Next stores the schedule, and only then moves on.

#include "console/schedule/CScheduleHost.h"
#include "console/sheet/CBaseInstallPage.h"

namespace qv::console {

class CSchedulePropertyPage : public CBaseInstallPage {
public:
    static constexpr int kTemplateId = 125;
    static constexpr int kHelpContext = 9600;

    explicit CSchedulePropertyPage(QWidget* parent = nullptr);

    bool OnSetActive() override;
    bool OnWizardNext() override;

    CScheduleHost& Host() { return m_host; }
    QLabel* Intro() const { return m_intro; }

private:
    void ShowIntro();

    CScheduleHost m_host;
    QLabel* m_intro = nullptr; // says how the panel's schedule retrieves mail
};

} // namespace qv::console
