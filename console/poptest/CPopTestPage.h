#pragma once
// CPopTestPage: step 4 of the set-up wizard, the connection test. It tests the enabled accounts
// and those that have failed; while the test walks the accounts, "Please wait" blinks.

#include "console/poptest/CPopTestForm.h"

namespace qv::console {

class CPopTestPage : public CPopTestForm {
public:
    static constexpr int kTemplate = 108;

    explicit CPopTestPage(QWidget* parent = nullptr);

    bool OnSetActive() override;

protected:
    Filter CurrentFilter() const override { return Filter{false, true}; }
    void SetControlsRunning(bool running) override;
    void ReportSuccess(const std::string& details) override;
    const char* AccountsPlace() const override { return "step"; }
};

} // namespace qv::console
