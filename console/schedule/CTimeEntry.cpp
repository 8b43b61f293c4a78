#include "console/schedule/CTimeEntry.h"

#include "console/schedule/CUpDownEdit.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::console {

namespace {

// The spin button's width, in pixels.
constexpr int kSpinWidth = 16;

QString Number(int value, bool twoDigits)
{
    return twoDigits ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')) : QString::number(value);
}

// The typed number, or -1 when the text is no number within low..high.
int TypedNumber(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= low && value <= high ? value : -1;
}

// Puts the caret back where it was, or at the end when the text became shorter.
void RestoreCaret(QLineEdit* edit, int caret, qsizetype oldLength)
{
    edit->setCursorPosition(edit->text().size() < oldLength ? static_cast<int>(edit->text().size()) : caret);
}

} // namespace

CTimeEntry::CTimeEntry(const TimeFormat& format, QWidget* parent) : QWidget(parent), m_format(format)
{
    Build();
    SetTime(0, 0);
}

void CTimeEntry::Build()
{
    // The frame panel paints in the window (base) colour with a sunken border, so the fields
    // inside read as one edit field.
    m_frame = new QFrame(this);
    m_frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_frame->setAutoFillBackground(true);
    m_frame->setBackgroundRole(QPalette::Base);
    m_hourEdit = new CUpDownEdit(this, kHourField, m_frame);
    m_separator = new QLabel(m_format.separator, m_frame);
    m_minuteEdit = new CUpDownEdit(this, kMinuteField, m_frame);
    m_amPmEdit = new QLineEdit(m_frame);
    m_amPmEdit->setReadOnly(true);
    m_amPmEdit->setFrame(false);
    m_amPmList = new QComboBox(m_frame);
    m_amPmList->addItems({m_format.am, m_format.pm});
    m_amPmList->hide();
    m_amPmEdit->installEventFilter(this);
    m_amPmList->installEventFilter(this);
    const int width = std::max(fontMetrics().horizontalAdvance(m_format.am + QLatin1Char(' ')),
                               fontMetrics().horizontalAdvance(m_format.pm));
    m_amPmEdit->setFixedWidth(width + 6);
    for (QLineEdit* edit : {static_cast<QLineEdit*>(m_hourEdit), static_cast<QLineEdit*>(m_minuteEdit)})
        edit->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00")) + 6);

    auto* fields = new QHBoxLayout(m_frame);
    fields->setContentsMargins(2, 1, 2, 1);
    fields->setSpacing(0);
    const bool amPm = m_format.twelveHour;
    if (amPm && m_format.amPmFirst) {
        fields->addWidget(m_amPmEdit);
        fields->addWidget(m_amPmList);
        fields->addSpacing(fontMetrics().horizontalAdvance(QLatin1Char(' ')) / 2);
    }
    fields->addWidget(m_hourEdit);
    fields->addWidget(m_separator);
    fields->addWidget(m_minuteEdit);
    if (amPm && !m_format.amPmFirst) {
        fields->addWidget(m_amPmEdit);
        fields->addWidget(m_amPmList);
    }
    m_amPmEdit->setVisible(amPm);

    // The row looks like one edit field with its spin button: the panel keeps the size of its
    // fields, and the two arrows share the panel's height.
    m_frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int height = m_frame->sizeHint().height();
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_up->setFixedSize(kSpinWidth, height / 2);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    m_down->setFixedSize(kSpinWidth, height - height / 2);
    auto* spin = new QVBoxLayout;
    spin->setSpacing(0);
    spin->addWidget(m_up);
    spin->addWidget(m_down);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(m_frame);
    row->addLayout(spin);
    row->addStretch();
    // A row made taller than its field (by its neighbours in a grid) would part the arrows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    connect(m_hourEdit, &QLineEdit::textEdited, this, [this](const QString& t) { HourTyped(t); });
    connect(m_minuteEdit, &QLineEdit::textEdited, this, [this](const QString& t) { MinuteTyped(t); });
    connect(m_amPmList, &QComboBox::activated, this, [this](int index) { AmPmChosen(index); });
    connect(m_up, &QToolButton::clicked, this, [this] { Increment(); });
    connect(m_down, &QToolButton::clicked, this, [this] { Decrement(); });
}

void CTimeEntry::SetHour(int hour, bool forced)
{
    if (hour < 0 || hour > 23 || (!forced && hour == m_hour))
        return;
    const bool changed = hour != m_hour;
    m_hour = hour;
    int shown = hour;
    if (m_format.twelveHour) {
        m_amPmList->setCurrentIndex(hour < 12 ? 0 : 1);
        ShowAmPm();
        shown = hour % 12 == 0 ? 12 : hour % 12;
    }
    m_hourEdit->setText(Number(shown, forced && m_format.leadingZero));
    if (changed)
        Changed();
}

void CTimeEntry::SetMinute(int minute, bool forced)
{
    if (minute < 0 || minute > 59 || (!forced && minute == m_minute))
        return;
    const bool changed = minute != m_minute;
    m_minute = minute;
    m_minuteEdit->setText(Number(minute, forced));
    if (changed)
        Changed();
}

void CTimeEntry::SetTime(int hour, int minute)
{
    SetHour(hour, true);
    SetMinute(minute, true);
}

void CTimeEntry::HourTyped(const QString& text)
{
    if (text.isEmpty())
        return;
    const int caret = m_hourEdit->cursorPosition();
    const qsizetype length = text.size();
    int hour = m_format.twelveHour ? TypedNumber(text, 1, 12) : TypedNumber(text, 0, 23);
    if (hour < 0) {
        SetHour(m_hour, true);
        m_hourEdit->end(false);
        return;
    }
    if (m_format.twelveHour) {
        if (hour == 12)
            hour = 0;
        if (m_amPmList->currentIndex() == 1)
            hour += 12;
    }
    SetHour(hour, false);
    RestoreCaret(m_hourEdit, caret, length);
}

void CTimeEntry::MinuteTyped(const QString& text)
{
    if (text.isEmpty())
        return;
    const int caret = m_minuteEdit->cursorPosition();
    const qsizetype length = text.size();
    const int minute = TypedNumber(text, 0, 59);
    if (minute < 0) {
        SetMinute(m_minute, true);
        m_minuteEdit->end(false);
        return;
    }
    SetMinute(minute, false);
    RestoreCaret(m_minuteEdit, caret, length);
}

void CTimeEntry::AmPmChosen(int index)
{
    if (index == 0 && m_hour >= 12)
        SetHour(m_hour - 12, true);
    else if (index == 1 && m_hour < 12)
        SetHour(m_hour + 12, true);
    ShowAmPm();
}

void CTimeEntry::Increment()
{
    Step(+1);
}

void CTimeEntry::Decrement()
{
    Step(-1);
}

void CTimeEntry::Step(int direction)
{
    switch (m_focused) {
    case kMinuteField: {
        const int minute = (m_minute + 60 + direction) % 60;
        // Passing midnight's minute carries into the hour.
        if ((direction > 0 && minute == 0) || (direction < 0 && minute == 59))
            SetHour((m_hour + 24 + direction) % 24, true);
        SetMinute(minute, true);
        break;
    }
    case kAmPmField:
        SetHour((m_hour + 12) % 24, true);
        break;
    default:
        SetHour((m_hour + 24 + direction) % 24, true);
        break;
    }
    FocusField(m_focused);
}

void CTimeEntry::FocusField(int field)
{
    if (field == kAmPmField) {
        // Focusing the AM/PM edit would open its list: the step only shows the new text.
        ShowAmPm();
        return;
    }
    QLineEdit* edit = field == kMinuteField ? m_minuteEdit : m_hourEdit;
    edit->setFocus();
    edit->selectAll();
}

void CTimeEntry::Rewrite(int field)
{
    if (field == kHourField)
        SetHour(m_hour, true);
    else if (field == kMinuteField)
        SetMinute(m_minute, true);
}

void CTimeEntry::ShowAmPm()
{
    m_amPmEdit->setText(m_amPmList->currentText());
}

bool CTimeEntry::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_format.twelveHour)
        return QWidget::eventFilter(watched, event);
    if (watched == m_amPmEdit && event->type() == QEvent::FocusIn) {
        // The edit stands in for the list: while the field has the focus, the list is shown.
        m_focused = kAmPmField;
        m_amPmEdit->hide();
        m_amPmList->show();
        m_amPmList->setFocus();
    } else if (watched == m_amPmList && event->type() == QEvent::FocusOut) {
        m_amPmList->hide();
        m_amPmEdit->show();
        ShowAmPm();
    }
    return QWidget::eventFilter(watched, event);
}

void CTimeEntry::Changed()
{
    if (m_changed)
        m_changed();
}

} // namespace qv::console
