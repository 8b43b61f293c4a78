#pragma once
// CScheduleBar: the 24-hour bar of the interval rows. It shows the retrieval window between the
// start and the stop row (hatched, wrapping past midnight when the stop comes first), a handle
// at each end, a mark at every interval and the hours above and below. The handles can be
// dragged with the mouse; dragging sets the row's time.

#include "console/schedule/TimeFormat.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;

namespace qv::console {

class CTimeEntry;

class CScheduleBar : public QWidget {
public:
    CScheduleBar(const TimeFormat& format, int barWidth, QWidget* parent);

    // The rows and the interval list it shows (the list's item data are minutes).
    void Attach(CTimeEntry* start, CTimeEntry* stop, QComboBox* intervals);
    // The bar itself within the widget (the hour labels are above and below it).
    QRect BarRect() const;
    int TickLength() const { return BarRect().height() * 2 / 5; }
    int Margin() const { return BarRect().height() / 8; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PaintBar(QPainter& painter, const QRect& bar) const;
    // The hour labels: 0, 4, ... 20 and 0 above the bar, 2, 6, ... 22 below it, each centred on
    // its hour's tick.
    void MakeLabels();
    void PlaceLabels();
    int HandleAt(const QPoint& point) const;
    // Room left and right of the bar, for the labels of its ends.
    int SideMargin() const;
    int IntervalMinutes() const;

    TimeFormat m_format;
    int m_barWidth;
    CTimeEntry* m_start = nullptr;
    CTimeEntry* m_stop = nullptr;
    QComboBox* m_intervals = nullptr;
    int m_pressed = 0;  // the handle the button went down on
    int m_dragging = 0; // the handle being dragged
    std::array<QLabel*, 13> m_labels{};
};

} // namespace qv::console
