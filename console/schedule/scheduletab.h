#pragma once
// scheduletab: the "Schedule" tab of the configuration sheet: the schedule panel and when mail
// was last checked. Apply stores the schedule; a schedule that cannot be stored keeps the sheet
// open.

#include "console/schedule/CScheduleHost.h"
#include "console/sheet/CSheetPage.h"

class QLabel;

namespace qv::console {

class scheduletab : public CSheetPage {
public:
    static constexpr int kTemplateId = 214;
    static constexpr int kHelpContext = 9600;

    explicit scheduletab(QWidget* parent = nullptr);

    bool OnSetActive() override;
    bool OnApply() override;

    // Whether the panel changed since the page was made or last applied.
    bool IsModified() const { return m_modified; }
    CScheduleHost& Host() { return m_host; }
    QLabel* LastCheckLabel() const { return m_lastCheck; }

private:
    void ShowLastCheck();
    void SetModified(bool modified);

    CScheduleHost m_host;
    QLabel* m_lastCheck = nullptr;
    bool m_modified = false;
};

} // namespace qv::console
