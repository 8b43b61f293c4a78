// A time row: typing, stepping and the AM/PM list, with the 12- and the 24-hour clock.

#include "console/schedule/CTimeEntry.h"
#include "console/schedule/CUpDownEdit.h"
#include "console/tests/ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace qv::console {
namespace {

TimeFormat TwelveHour()
{
    TimeFormat format;
    format.twelveHour = true;
    return format;
}

TimeFormat TwentyFourHour(bool leadingZero)
{
    TimeFormat format;
    format.leadingZero = leadingZero;
    return format;
}

// Replaces the field's text the way one edit by the user does (a paste over the selection).
void Type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    edit->insert(text);
}

class TimeEntryTest : public testing::Test {
protected:
    // Before the fixture's widget is made.
    static void SetUpTestSuite() { test::EnsureApplication(); }
    QWidget parent;
};

TEST_F(TimeEntryTest, TwelveHourTypingFollowsTheAmPmChoice)
{
    CTimeEntry row(TwelveHour(), &parent);
    row.SetTime(15, 5); // 3:05 PM
    EXPECT_EQ(row.HourEdit()->text(), "3");
    EXPECT_EQ(row.AmPmEdit()->text(), "PM");
    EXPECT_EQ(row.MinuteEdit()->text(), "05");

    struct Case {
        const char* label;
        int startHour;
        QString typed;
        int hour;
    } cases[] = {
        {"13 is out of range: the hour is put back", 15, "13", 15},
        {"0 is out of range on the 12-hour clock", 9, "0", 9},
        {"12 with PM is noon", 15, "12", 12},
        {"12 with AM is midnight", 9, "12", 0},
        {"7 with PM", 15, "7", 19},
        {"not a number", 9, "x", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        row.SetTime(c.startHour, 0);
        Type(row.HourEdit(), c.typed);
        EXPECT_EQ(row.Hour(), c.hour);
        const int shown = c.hour % 12 == 0 ? 12 : c.hour % 12;
        EXPECT_EQ(row.HourEdit()->text().toInt(), shown);
    }
}

TEST_F(TimeEntryTest, ChoosingAmOrPmMovesTheHourByTwelve)
{
    CTimeEntry row(TwelveHour(), &parent);
    row.SetTime(9, 30);
    row.AmPmList()->setCurrentIndex(1);
    emit row.AmPmList()->activated(1);
    EXPECT_EQ(row.Hour(), 21);
    EXPECT_EQ(row.AmPmEdit()->text(), "PM");
    row.AmPmList()->setCurrentIndex(0);
    emit row.AmPmList()->activated(0);
    EXPECT_EQ(row.Hour(), 9);
}

TEST_F(TimeEntryTest, TwentyFourHourTypingAndLeadingZero)
{
    CTimeEntry row(TwentyFourHour(true), &parent);
    row.SetTime(7, 30);
    EXPECT_EQ(row.HourEdit()->text(), "07");
    EXPECT_FALSE(row.AmPmEdit()->isVisibleTo(&parent));
    Type(row.HourEdit(), "23");
    EXPECT_EQ(row.Hour(), 23);
    Type(row.HourEdit(), "24");
    EXPECT_EQ(row.Hour(), 23);
    EXPECT_EQ(row.HourEdit()->text(), "23");
    Type(row.MinuteEdit(), "60");
    EXPECT_EQ(row.Minute(), 30);
    EXPECT_EQ(row.MinuteEdit()->text(), "30");
    Type(row.MinuteEdit(), "5");
    EXPECT_EQ(row.Minute(), 5);
    row.Rewrite(CTimeEntry::kMinuteField); // leaving the field writes it in full
    EXPECT_EQ(row.MinuteEdit()->text(), "05");
    Type(row.HourEdit(), "");
    EXPECT_EQ(row.Hour(), 23); // an empty field is left alone
}

TEST_F(TimeEntryTest, SteppingCarriesAcrossMidnight)
{
    CTimeEntry row(TwentyFourHour(false), &parent);
    int changes = 0;
    row.OnChange([&] { ++changes; });
    row.SetTime(23, 59);
    row.SetFocusedField(CTimeEntry::kMinuteField);
    row.Increment();
    EXPECT_EQ(row.Minutes(), 0);
    row.Decrement();
    EXPECT_EQ(row.Minutes(), 23 * 60 + 59);
    row.SetFocusedField(CTimeEntry::kHourField);
    row.Increment();
    EXPECT_EQ(row.Minutes(), 59);
    row.Decrement();
    EXPECT_EQ(row.Minutes(), 23 * 60 + 59);
    EXPECT_GT(changes, 0);

    // The Up and Down keys step the focused field.
    row.SetFocusedField(CTimeEntry::kMinuteField);
    QTest::keyClick(row.MinuteEdit(), Qt::Key_Up);
    EXPECT_EQ(row.Minutes(), 0);
    row.SetFocusedField(CTimeEntry::kHourField);
    QTest::keyClick(row.HourEdit(), Qt::Key_Down);
    EXPECT_EQ(row.Minutes(), 23 * 60);
}

TEST_F(TimeEntryTest, SteppingTheAmPmFieldSwitchesHalfDays)
{
    CTimeEntry row(TwelveHour(), &parent);
    row.SetTime(10, 15);
    row.SetFocusedField(CTimeEntry::kAmPmField);
    row.Increment();
    EXPECT_EQ(row.Hour(), 22);
    row.Decrement();
    EXPECT_EQ(row.Hour(), 10);
    EXPECT_EQ(row.Minute(), 15);
}

} // namespace
} // namespace qv::console
