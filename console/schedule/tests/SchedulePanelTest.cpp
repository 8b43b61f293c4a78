// The schedule panel and its two pages against the host's real PullEmail schedule: what the
// panel shows for a record, what each mode stores, and the checks that keep a page open.

#include "console/schedule/CScheduleDialog.h"
#include "console/schedule/CSchedulePropertyPage.h"
#include "console/schedule/CTimeEntry.h"
#include "console/schedule/scheduletab.h"
#include "console/schedule/tests/PageTestHost.h"
#include "console/sheet/SheetHelp.h"
#include "console/sheet/SheetPages.h"
#include "console/tests/ConsoleTestSupport.h"
#include "host/CPullMailSchedule.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace qv::console {
namespace {

using test::BoxRecorder;
using test::PageTestHost;

constexpr unsigned kWeekdays = 0x3E; // Monday to Friday
const char* const kNoDays =
    "Quorvex: You did not select any days.  Select \"On Request\" if you do not want any days selected.";

struct Record {
    int startHour, startMinute, endHour, endMinute;
    unsigned interval;
    unsigned days;
    int suspend;
};

class SchedulePanel : public testing::Test {
protected:
    void SetUp() override
    {
        test::EnsureApplication();
        test::SetWizardMode(false);
        m_schedule = std::make_unique<CPullMailSchedule>(nullptr);
        m_host.schedule = m_schedule.get();
    }

    void Set(const Record& r)
    {
        m_schedule->SetPeriod(r.startHour, r.startMinute, r.endHour, r.endMinute);
        m_schedule->SetInterval(r.interval);
        m_schedule->SetDays(r.days);
        m_schedule->SetSuspend(r.suspend);
    }

    Record Stored() const
    {
        Record r{};
        m_schedule->GetPeriod(&r.startHour, &r.startMinute, &r.endHour, &r.endMinute);
        r.interval = m_schedule->GetInterval();
        r.days = m_schedule->GetDays();
        r.suspend = m_schedule->GetSuspend();
        return r;
    }

    // A schedule tab over the record, as the sheet makes it.
    std::unique_ptr<scheduletab> Tab()
    {
        auto page = MakeScheduleTab();
        auto* tab = dynamic_cast<scheduletab*>(page.get());
        EXPECT_NE(tab, nullptr);
        page.release();
        return std::unique_ptr<scheduletab>(tab);
    }

    static void ExpectRecord(const Record& got, const Record& want)
    {
        EXPECT_EQ(got.startHour, want.startHour);
        EXPECT_EQ(got.startMinute, want.startMinute);
        EXPECT_EQ(got.endHour, want.endHour);
        EXPECT_EQ(got.endMinute, want.endMinute);
        EXPECT_EQ(got.interval, want.interval);
        EXPECT_EQ(got.days, want.days);
        EXPECT_EQ(got.suspend, want.suspend);
    }

    PageTestHost m_host;
    std::unique_ptr<CPullMailSchedule> m_schedule;
};

TEST_F(SchedulePanel, OpensInTheModeOfTheRecord)
{
    struct Case {
        const char* label;
        Record record;
        CScheduleDialog::Mode mode;
        QString interval;
    } cases[] = {
        {"suspended: on request", {8, 0, 17, 0, 60, kWeekdays, 1}, CScheduleDialog::kOnRequest, "1 Hour"},
        {"start equals end: once a day", {7, 30, 7, 30, 15, kWeekdays, 0}, CScheduleDialog::kOnceADay, "15 Minutes"},
        {"a window: intervals", {8, 0, 17, 0, 45, kWeekdays, 0}, CScheduleDialog::kInterval, "30 Minutes"},
        {"below the shortest interval", {8, 0, 17, 0, 3, kWeekdays, 0}, CScheduleDialog::kInterval, "5 Minutes"},
        {"beyond the longest interval", {8, 0, 17, 0, 1000, kWeekdays, 0}, CScheduleDialog::kInterval, "8 Hours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Set(c.record);
        auto tab = Tab();
        CScheduleDialog* panel = tab->Host().Dialog();
        EXPECT_EQ(panel->CurrentMode(), c.mode);
        EXPECT_TRUE(panel->ModeButton(c.mode)->isChecked());
        EXPECT_EQ(panel->IntervalList()->currentText(), c.interval);
        EXPECT_EQ(panel->StartRow()->Minutes(), c.record.startHour * 60 + c.record.startMinute);
        EXPECT_EQ(panel->AtRow()->Minutes(), c.record.startHour * 60 + c.record.startMinute);
        EXPECT_EQ(panel->StopRow()->Minutes(), c.record.endHour * 60 + c.record.endMinute);
        EXPECT_EQ(panel->CheckNowButton()->isVisibleTo(panel), c.mode == CScheduleDialog::kOnRequest);
        EXPECT_EQ(panel->DaySelectionBox()->isEnabled(), c.mode != CScheduleDialog::kOnRequest);
        for (int day = 0; day < 7; ++day) {
            EXPECT_EQ(panel->OnceDay(day)->isChecked(), ((c.record.days >> day) & 1) != 0);
            EXPECT_EQ(panel->IntervalDay(day)->isChecked(), ((c.record.days >> day) & 1) != 0);
        }
        EXPECT_FALSE(tab->IsModified()); // setting up is no change
    }
}

TEST_F(SchedulePanel, EachModeStoresItsOwnRowsAndDays)
{
    const Record before{8, 0, 17, 0, 60, kWeekdays, 0}; // opens in interval mode
    struct Case {
        const char* label;
        CScheduleDialog::Mode mode;
        Record stored;
    } cases[] = {
        // Once a day: the at-time row (set to 6:45) is the window; Saturday was added.
        {"once a day", CScheduleDialog::kOnceADay, {6, 45, 6, 45, 120, kWeekdays | 0x40, 0}},
        // Intervals: start and stop rows (set to 9:15 and 18:00); Sunday was added.
        {"intervals", CScheduleDialog::kInterval, {9, 15, 18, 0, 120, kWeekdays | 0x01, 0}},
        // On request: only the suspension; times, interval and days stay.
        {"on request", CScheduleDialog::kOnRequest, {8, 0, 17, 0, 60, kWeekdays, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Set(before);
        auto tab = Tab();
        CScheduleDialog* panel = tab->Host().Dialog();
        panel->AtRow()->SetTime(6, 45);
        panel->StartRow()->SetTime(9, 15);
        panel->StopRow()->SetTime(18, 0);
        panel->IntervalList()->setCurrentIndex(4); // 2 Hours
        panel->OnceDay(6)->setChecked(true);
        panel->IntervalDay(0)->setChecked(true);
        panel->ModeButton(c.mode)->click();
        EXPECT_TRUE(tab->IsModified());
        ASSERT_TRUE(tab->OnApply());
        ExpectRecord(Stored(), c.stored);
        EXPECT_FALSE(tab->IsModified());
    }
}

TEST_F(SchedulePanel, AModeWithoutDaysIsRefusedAndNothingStored)
{
    const Record before{8, 0, 17, 0, 60, kWeekdays, 0};
    for (CScheduleDialog::Mode mode : {CScheduleDialog::kOnceADay, CScheduleDialog::kInterval}) {
        SCOPED_TRACE(mode);
        Set(before);
        auto tab = Tab();
        CScheduleDialog* panel = tab->Host().Dialog();
        panel->ModeButton(mode)->click();
        for (int day = 0; day < 7; ++day) {
            panel->OnceDay(day)->setChecked(false);
            panel->IntervalDay(day)->setChecked(false);
        }
        panel->StartRow()->SetTime(1, 0);
        BoxRecorder boxes;
        EXPECT_FALSE(tab->OnApply());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0], kNoDays);
        ExpectRecord(Stored(), before);
    }
    // On request needs no day.
    Set(before);
    auto tab = Tab();
    CScheduleDialog* panel = tab->Host().Dialog();
    for (int day = 0; day < 7; ++day)
        panel->IntervalDay(day)->setChecked(false);
    panel->ModeButton(CScheduleDialog::kOnRequest)->click();
    BoxRecorder boxes;
    EXPECT_TRUE(tab->OnApply());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(Stored().suspend, 1);
}

TEST_F(SchedulePanel, IntervalModeSpreadsEqualTimesOncePerPanel)
{
    Set({7, 30, 7, 30, 60, kWeekdays, 0});
    auto tab = Tab();
    CScheduleDialog* panel = tab->Host().Dialog();
    ASSERT_EQ(panel->CurrentMode(), CScheduleDialog::kOnceADay);
    panel->ModeButton(CScheduleDialog::kInterval)->click();
    EXPECT_EQ(panel->StopRow()->Minutes(), 11 * 60 + 30);
    panel->StopRow()->SetTime(7, 30);
    panel->ModeButton(CScheduleDialog::kOnceADay)->click();
    panel->ModeButton(CScheduleDialog::kInterval)->click();
    EXPECT_EQ(panel->StopRow()->Minutes(), 7 * 60 + 30);

    // Late in the day the stop wraps past midnight.
    Set({22, 0, 22, 0, 60, kWeekdays, 0});
    tab = Tab();
    tab->Host().Dialog()->ModeButton(CScheduleDialog::kInterval)->click();
    EXPECT_EQ(tab->Host().Dialog()->StopRow()->Minutes(), 2 * 60);
}

TEST_F(SchedulePanel, AllDayButtonSetsTheWholeDay)
{
    Set({8, 0, 17, 0, 60, kWeekdays, 0});
    auto tab = Tab();
    CScheduleDialog* panel = tab->Host().Dialog();
    panel->AllDayButton()->click();
    EXPECT_TRUE(tab->IsModified());
    ASSERT_TRUE(tab->OnApply());
    ExpectRecord(Stored(), {0, 0, 23, 59, 60, kWeekdays, 0});
}

// A new installation, whose schedule (on request) was never stored: the wizard offers intervals.
TEST_F(SchedulePanel, WizardStepOpensInIntervalModeAndStoresOnNext)
{
    test::SetWizardMode(true);
    Set({8, 0, 8, 0, 60, kWeekdays, 1}); // on request in the sheet; start equals stop
    auto page = MakeSchedulePropertyPage();
    auto* step = dynamic_cast<CSchedulePropertyPage*>(page.get());
    ASSERT_NE(step, nullptr);
    CScheduleDialog* panel = step->Host().Dialog();
    EXPECT_EQ(panel->CurrentMode(), CScheduleDialog::kInterval);
    EXPECT_TRUE(step->OnSetActive());
    EXPECT_EQ(step->Intro()->text(), "Quorvex is set to retrieve messages at selected intervals.  You can change this "
                                     "setting using the selections below.");
    EXPECT_FALSE(panel->CheckNowButton()->isVisibleTo(panel));
    EXPECT_EQ(panel->StopRow()->Minutes(), 12 * 60); // spread on set-up
    EXPECT_EQ(Stored().suspend, 1);                   // nothing stored before Next
    ASSERT_TRUE(step->OnWizardNext());
    ExpectRecord(Stored(), {8, 0, 12, 0, 60, kWeekdays, 0});

    for (int day = 0; day < 7; ++day)
        panel->IntervalDay(day)->setChecked(false);
    BoxRecorder boxes;
    EXPECT_FALSE(step->OnWizardNext());
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

// A second run of the wizard (RunWizard set again) shows a daily or interval schedule as it is
// stored, and Next stores it unchanged.
TEST_F(SchedulePanel, WizardStepShowsAStoredDailyOrIntervalSchedule)
{
    test::SetWizardMode(true);
    struct Case {
        const char* label;
        Record record;
        CScheduleDialog::Mode mode;
        const char* intro;
    } cases[] = {
        {"once a day", {7, 30, 7, 30, 5, 0x7F, 0}, CScheduleDialog::kOnceADay,
         "Quorvex is set to retrieve messages once each day.  You can change this setting using the selections "
         "below."},
        {"intervals", {9, 0, 12, 0, 30, kWeekdays, 0}, CScheduleDialog::kInterval,
         "Quorvex is set to retrieve messages at selected intervals.  You can change this setting using the "
         "selections below."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Set(c.record);
        auto page = MakeSchedulePropertyPage();
        auto* step = dynamic_cast<CSchedulePropertyPage*>(page.get());
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->Host().Dialog()->CurrentMode(), c.mode);
        EXPECT_TRUE(step->OnSetActive());
        EXPECT_EQ(step->Intro()->text(), c.intro);
        ASSERT_TRUE(step->OnWizardNext());
        ExpectRecord(Stored(), c.record);
    }
}

// A second run of the wizard keeps a stored "on request" too: the step shows it and Next stores
// it; only where no schedule is stored yet (a new installation) are intervals offered. The step's
// first line follows the mode the user picks.
TEST_F(SchedulePanel, WizardStepKeepsAStoredOnRequestScheduleAndItsLineFollowsTheMode)
{
    test::SetWizardMode(true);
    const Record onRequest{7, 30, 7, 30, 15, kWeekdays, 1};
    Set(onRequest);
    ASSERT_TRUE(m_schedule->Save()); // what the relay wrote back when it ended
    auto page = MakeSchedulePropertyPage();
    auto* step = dynamic_cast<CSchedulePropertyPage*>(page.get());
    ASSERT_NE(step, nullptr);
    CScheduleDialog* panel = step->Host().Dialog();
    EXPECT_EQ(panel->CurrentMode(), CScheduleDialog::kOnRequest);
    EXPECT_TRUE(step->OnSetActive());
    const char* const change = "  You can change this setting using the selections below.";
    EXPECT_EQ(step->Intro()->text().toStdString(),
              std::string("Quorvex is set to retrieve messages only on request.") + change);

    const struct {
        CScheduleDialog::Mode mode;
        const char* line;
    } picks[] = {
        {CScheduleDialog::kInterval, "Quorvex is set to retrieve messages at selected intervals."},
        {CScheduleDialog::kOnceADay, "Quorvex is set to retrieve messages once each day."},
        {CScheduleDialog::kOnRequest, "Quorvex is set to retrieve messages only on request."},
    };
    for (const auto& pick : picks) {
        panel->ModeButton(pick.mode)->click();
        EXPECT_EQ(step->Intro()->text().toStdString(), std::string(pick.line) + change);
    }
    ASSERT_TRUE(step->OnWizardNext());
    ExpectRecord(Stored(), onRequest);
}

TEST_F(SchedulePanel, WithoutTheScheduleNothingCanBeStored)
{
    m_host.schedule = nullptr;
    auto tab = Tab();
    CScheduleDialog* panel = tab->Host().Dialog();
    EXPECT_FALSE(panel->DaySelectionBox()->isEnabled());
    EXPECT_FALSE(panel->ModeButton(CScheduleDialog::kInterval)->parentWidget()->isEnabled());
    EXPECT_FALSE(tab->OnApply());
}

TEST_F(SchedulePanel, CheckMailNowAsksTheHostAndShowsAFailure)
{
    Set({8, 0, 17, 0, 60, kWeekdays, 1});
    auto tab = Tab();
    CScheduleDialog* panel = tab->Host().Dialog();
    BoxRecorder boxes;
    panel->CheckNowButton()->click();
    EXPECT_EQ(m_host.checkMailCalls, 1);
    EXPECT_TRUE(boxes.boxes.empty());
    m_host.checkMailResult = E_FAIL;
    panel->CheckNowButton()->click();
    EXPECT_EQ(m_host.checkMailCalls, 2);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].rfind("User Interface COM Error: ", 0), 0u) << boxes.boxes[0];
}

TEST_F(SchedulePanel, TabShowsWhenMailWasLastChecked)
{
    auto tab = Tab();
    tab->OnSetActive();
    EXPECT_TRUE(tab->LastCheckLabel()->text().isEmpty());
    test::ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services]\n"
                         "\"LastCheck\"=\"Tue 15 Dec 2026 08:05\"\n");
    tab->OnSetActive();
    EXPECT_EQ(tab->LastCheckLabel()->text(), "E-mail last checked at Tue 15 Dec 2026 08:05");
}

TEST_F(SchedulePanel, RightClickHelpFollowsTheMode)
{
    Set({8, 0, 17, 0, 60, kWeekdays, 0});
    auto tab = Tab();
    tab->resize(700, 500);
    tab->show();
    CScheduleDialog* panel = tab->Host().Dialog();
    CHelpAreas* help = nullptr;
    for (QObject* child : panel->children()) {
        if (auto* areas = dynamic_cast<CHelpAreas*>(child))
            help = areas;
    }
    ASSERT_NE(help, nullptr);
    auto at = [&](QWidget* widget) { return help->ContextAt(widget->mapToGlobal(widget->rect().center())); };
    EXPECT_EQ(at(panel->StartRow()), 4000);
    EXPECT_EQ(at(panel->StopRow()), 4100);
    EXPECT_EQ(at(panel->IntervalList()), 4200);
    EXPECT_EQ(at(panel->ModeButton(CScheduleDialog::kOnRequest)), 3700);
    panel->ModeButton(CScheduleDialog::kOnceADay)->click();
    EXPECT_EQ(at(panel->AtRow()), 4500);
    panel->ModeButton(CScheduleDialog::kOnRequest)->click();
    EXPECT_EQ(at(panel->CheckNowButton()), 2900);
}

} // namespace
} // namespace qv::console
