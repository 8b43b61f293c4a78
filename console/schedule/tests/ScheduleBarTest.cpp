// The 24-hour bar: where the window, the marks and the handles fall, and dragging a handle.

#include "console/schedule/CScheduleBar.h"
#include "console/schedule/CTimeEntry.h"
#include "console/schedule/ScheduleBarGeometry.h"
#include "console/tests/ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>

namespace qv::console {
namespace {

using Spans = std::vector<std::pair<int, int>>;

TEST(ScheduleBarGeometry, WindowAndIntervalMarks)
{
    const int w = 288; // 12 pixels an hour
    struct Case {
        const char* label;
        int start, stop, interval;
        Spans spans;
        std::vector<int> marks;
    } cases[] = {
        {"day window, every hour", 8 * 60, 17 * 60, 60, {{96, 204}}, {108, 120, 132, 144, 156, 168, 180, 192}},
        {"wraps past midnight, mark at midnight only", 22 * 60, 2 * 60, 120, {{0, 24}, {264, 288}}, {0}},
        {"wrapping marks fold back onto the bar", 23 * 60, 3 * 60, 60, {{0, 36}, {276, 288}}, {0, 12, 24}},
        {"interval longer than the window", 9 * 60, 10 * 60, 480, {{108, 120}}, {}},
        {"whole day", 0, 23 * 60 + 59, 240, {{0, 287}}, {48, 96, 144, 192, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(bar::FilledSpans(c.start, c.stop, w), c.spans);
        EXPECT_EQ(bar::IntervalMarks(c.start, c.stop, c.interval, w), c.marks);
    }
}

TEST(ScheduleBarGeometry, WidthSnapsToTheNearerMultipleOf24)
{
    int left = 10;
    EXPECT_EQ(bar::SnapWidthTo24(300, &left), 312); // halfway: widened
    EXPECT_EQ(left, 4);
    left = 10;
    EXPECT_EQ(bar::SnapWidthTo24(293, &left), 288); // c = 5: shrink, left moves 2 right
    EXPECT_EQ(left, 12);
    left = 10;
    EXPECT_EQ(bar::SnapWidthTo24(307, &left), 312); // c = 19: widen by 5, left moves 2 left
    EXPECT_EQ(left, 8);
}

TEST(ScheduleBarGeometry, HandlesAndPointerTimes)
{
    // Both handles within reach: the nearer one wins, and the start handle on a tie.
    EXPECT_EQ(bar::HitTest(100, 100, 110, 4), bar::kStartHandle);
    EXPECT_EQ(bar::HitTest(108, 100, 110, 4), bar::kStopHandle);
    EXPECT_EQ(bar::HitTest(105, 100, 110, 9), bar::kStartHandle);
    EXPECT_EQ(bar::HitTest(115, 100, 110, 4), bar::kNoHandle);
    EXPECT_EQ(bar::MinutesAtX(144, 288), 12 * 60);
    EXPECT_EQ(bar::MinutesAtX(288, 288), 1439);
    EXPECT_EQ(bar::MinutesAtX(-3, 288), 0);
}

TEST(ScheduleBar, DraggingTheStopHandleSetsTheStopRow)
{
    test::EnsureApplication();
    QWidget parent;
    TimeFormat format;
    CTimeEntry start(format, &parent);
    CTimeEntry stop(format, &parent);
    QComboBox intervals(&parent);
    intervals.addItem("1 Hour", 60);
    start.SetTime(8, 0);
    stop.SetTime(17, 0);
    CScheduleBar barWidget(format, 288, &parent);
    barWidget.Attach(&start, &stop, &intervals);
    const QRect bar = barWidget.BarRect();
    auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPointF at(bar.left() + x, bar.center().y());
        QMouseEvent event(type, at, barWidget.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(&barWidget, &event);
    };
    send(QEvent::MouseButtonPress, 204, Qt::LeftButton); // on the stop handle (17:00)
    send(QEvent::MouseMove, 216, Qt::LeftButton);         // 18:00
    EXPECT_EQ(stop.Hour(), 18);
    EXPECT_EQ(stop.Minute(), 0);
    EXPECT_EQ(start.Minutes(), 8 * 60);
    send(QEvent::MouseMove, 230, Qt::NoButton); // released: the drag has ended
    EXPECT_EQ(stop.Hour(), 18);
    send(QEvent::MouseMove, 20, Qt::LeftButton); // held again, but not over a handle
    EXPECT_EQ(stop.Hour(), 18);
    EXPECT_EQ(start.Hour(), 8);
}

} // namespace
} // namespace qv::console
