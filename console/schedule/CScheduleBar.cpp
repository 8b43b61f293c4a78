#include "console/schedule/CScheduleBar.h"

#include "console/schedule/CTimeEntry.h"
#include "console/schedule/ScheduleBarGeometry.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace qv::console {

namespace {

constexpr int kBarHeight = 24;

} // namespace

CScheduleBar::CScheduleBar(const TimeFormat& format, int barWidth, QWidget* parent)
    : QWidget(parent), m_format(format), m_barWidth(barWidth)
{
    setMouseTracking(true);
    MakeLabels();
    setFixedSize(sizeHint());
}

void CScheduleBar::Attach(CTimeEntry* start, CTimeEntry* stop, QComboBox* intervals)
{
    m_start = start;
    m_stop = stop;
    m_intervals = intervals;
    update();
}

int CScheduleBar::SideMargin() const
{
    // The labels at both ends are centred on the bar's ends: half the widest one reaches out.
    int widest = 0;
    for (const QLabel* text : m_labels)
        widest = std::max(widest, fontMetrics().horizontalAdvance(text->text()));
    return std::max(fontMetrics().height(), widest / 2 + 2);
}

QRect CScheduleBar::BarRect() const
{
    const int label = fontMetrics().height();
    // Half the height of "AM" between the labels and the bar; one pixel for the 3-D border.
    return QRect(SideMargin(), label + label / 2 + 1, m_barWidth, kBarHeight);
}

QSize CScheduleBar::sizeHint() const
{
    const int label = fontMetrics().height();
    return QSize(m_barWidth + 2 * SideMargin(), 2 * (label + label / 2 + 1) + kBarHeight);
}

int CScheduleBar::IntervalMinutes() const
{
    return m_intervals && m_intervals->currentIndex() >= 0 ? m_intervals->currentData().toInt() : 0;
}

void CScheduleBar::paintEvent(QPaintEvent*)
{
    const QRect bar = BarRect();
    // Drawn off-screen and copied in one piece, so the bar never flickers while dragging.
    QPixmap image(bar.size());
    {
        QPainter off(&image);
        PaintBar(off, QRect(QPoint(0, 0), bar.size()));
    }
    QPainter painter(this);
    painter.drawPixmap(bar.topLeft(), image);
    const QRect border = bar.adjusted(-1, -1, 0, 0);
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawLine(border.topLeft(), border.topRight());
    painter.drawLine(border.topLeft(), border.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(border.bottomLeft(), border.bottomRight());
    painter.drawLine(border.topRight(), border.bottomRight());
}

void CScheduleBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceLabels();
}

void CScheduleBar::PaintBar(QPainter& painter, const QRect& bar) const
{
    const int width = bar.width();
    const int height = bar.height();
    const int tick = TickLength();
    const int margin = Margin();
    painter.fillRect(bar, palette().color(QPalette::Button));
    painter.setPen(Qt::black);
    for (int k = 1; k < 24; ++k) {
        const int x = k * (width / 24);
        if (k % 2 == 0)
            painter.drawLine(x, 0, x, height - 1);
        else
            painter.drawLine(x, tick, x, height - 1 - tick);
    }
    if (!m_start || !m_stop)
        return;
    const int start = m_start->Minutes();
    const int stop = m_stop->Minutes();
    const QColor highlight = palette().color(QPalette::Highlight);
    const QBrush hatch(palette().color(QPalette::Dark), Qt::BDiagPattern);
    for (const auto& [from, to] : bar::FilledSpans(start, stop, width))
        painter.fillRect(QRect(from, margin, to - from, height - 2 * margin), hatch);
    painter.setPen(highlight);
    painter.setBrush(highlight);
    for (const int x : {bar::XOfMinutes(start, width), bar::XOfMinutes(stop, width)}) {
        painter.drawLine(x, 0, x, height - 1);
        const QPoint diamond[] = {{x, margin}, {x - tick, height / 2}, {x, height - margin}, {x + tick, height / 2}};
        painter.drawPolygon(diamond, 4);
    }
    for (const int x : bar::IntervalMarks(start, stop, IntervalMinutes(), width))
        painter.drawLine(x, tick, x, height - 1 - tick);
}

void CScheduleBar::MakeLabels()
{
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        // 0 to 6 above (hours 0, 4, ... 20, 0), 7 to 12 below (hours 2, 6, ... 22).
        const int hour = i <= 6 ? static_cast<int>(i) * 4 % 24 : 2 + static_cast<int>(i - 7) * 4;
        m_labels[i] = new QLabel(m_format.HourLabel(hour), this);
        m_labels[i]->setAlignment(Qt::AlignCenter);
        m_labels[i]->setForegroundRole(QPalette::ButtonText);
    }
}

void CScheduleBar::PlaceLabels()
{
    const QRect bar = BarRect();
    const int label = fontMetrics().height();
    const int width = bar.width();
    auto place = [&](QLabel* text, int x, int y) {
        const int w = fontMetrics().horizontalAdvance(text->text());
        text->setGeometry(x - w / 2 - 1, y, w + 2, label);
    };
    for (int i = 0; i <= 6; ++i)
        place(m_labels[i], bar.left() + i * width / 6, bar.top() - label / 2 - 1 - label);
    for (int i = 0; i < 6; ++i)
        place(m_labels[7 + i], bar.left() + width / 12 + i * width / 6, bar.bottom() + label / 2 + 2);
}

int CScheduleBar::HandleAt(const QPoint& point) const
{
    const QRect bar = BarRect();
    if (!m_start || !m_stop || !bar.contains(point))
        return bar::kNoHandle;
    const int width = bar.width();
    return bar::HitTest(point.x() - bar.left(), bar::XOfMinutes(m_start->Minutes(), width),
                        bar::XOfMinutes(m_stop->Minutes(), width), TickLength());
}

void CScheduleBar::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? HandleAt(event->position().toPoint()) : bar::kNoHandle;
    if (m_pressed != bar::kNoHandle)
        setCursor(Qt::SplitHCursor);
}

void CScheduleBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const bool held = event->buttons() & Qt::LeftButton;
    if (!held) {
        m_dragging = bar::kNoHandle;
        m_pressed = bar::kNoHandle;
        if (HandleAt(point) != bar::kNoHandle)
            setCursor(Qt::SizeHorCursor);
        else
            unsetCursor();
        return;
    }
    if (m_dragging == bar::kNoHandle) {
        // The handle the button went down on, else the one the pointer now passes over.
        m_dragging = m_pressed != bar::kNoHandle ? m_pressed : HandleAt(point);
        if (m_dragging == bar::kNoHandle)
            return;
        setCursor(Qt::SplitHCursor);
    }
    const QRect bar = BarRect();
    const int minutes = bar::MinutesAtX(point.x() - bar.left(), bar.width());
    CTimeEntry* row = m_dragging == bar::kStartHandle ? m_start : m_stop;
    if (row->Minutes() != minutes)
        row->SetTime(minutes / 60, minutes % 60);
    update();
}

void CScheduleBar::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = bar::kNoHandle;
    m_pressed = bar::kNoHandle;
}

} // namespace qv::console
