#include "console/LongText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace qv::console {

namespace {

constexpr char16_t kZeroWidthSpace = 0x200B;

// Where a name reads well when it goes on in the next line.
bool BreaksAfter(QChar c)
{
    return c == u'.' || c == u'@' || c == u'-' || c == u'_';
}

} // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::SetFullText(const QString& text)
{
    setText(text);
    UpdateToolTip();
    update();
}

QSize ElidedLabel::sizeHint() const
{
    return minimumSizeHint();
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for a few letters; the layout gives it what the window has.
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    return {metrics.horizontalAdvance(QStringLiteral("xxxxxxxx")) + margins.left() + margins.right(),
            metrics.height() + margins.top() + margins.bottom()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignVCenter, option.palette, isEnabled(), shown,
                          foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    UpdateToolTip();
}

void ElidedLabel::UpdateToolTip()
{
    const bool cut = fontMetrics().horizontalAdvance(text()) > contentsRect().width();
    setToolTip(cut ? text() : QString());
}

QString BreakableName(const QString& name)
{
    QString out;
    out.reserve(name.size() + name.size() / 8);
    qsizetype runStart = 0;
    while (runStart < name.size()) {
        // A run of characters up to the next blank (or the end), and the blank after it.
        qsizetype runEnd = runStart;
        while (runEnd < name.size() && !name[runEnd].isSpace())
            ++runEnd;
        const QStringView run = QStringView(name).mid(runStart, runEnd - runStart);
        if (run.size() <= kLongRun) {
            out += run;
        } else {
            int sinceBreak = 0;
            for (qsizetype i = 0; i < run.size(); ++i) {
                const QChar c = run[i];
                out += c;
                ++sinceBreak;
                // Never between the two halves of a character beyond the 16-bit range.
                if (c.isHighSurrogate() || i + 1 == run.size())
                    continue;
                if (BreaksAfter(c) || sinceBreak >= kLongRun) {
                    out += QChar(kZeroWidthSpace);
                    sinceBreak = 0;
                }
            }
        }
        if (runEnd < name.size())
            out += name[runEnd++];
        runStart = runEnd;
    }
    return out;
}

std::string BreakableName(const std::string& name)
{
    return BreakableName(QString::fromStdString(name)).toStdString();
}

} // namespace qv::console
