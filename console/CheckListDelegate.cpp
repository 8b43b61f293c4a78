// Drawing the check list's items: the check image in front, the wrapped text after it.

#include "console/CheckListBox_private.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QTextLayout>

#include <algorithm>

namespace qv::console {

QTextOption ItemTextOption()
{
    // Like an edit control: at a blank where there is one, else within the word, so that a long
    // name without a blank (an address) is shown whole.
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

int CountWrappedLines(const QString& text, const QFont& font, int width)
{
    int lines = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(ItemTextOption());
        layout.beginLayout();
        int paragraphLines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(width, 1));
            ++paragraphLines;
        }
        layout.endLayout();
        lines += std::max(paragraphLines, 1);
    }
    return std::max(lines, 1);
}

} // namespace qv::console

using namespace qv::console;

void CCheckListBoxEx::Delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    const int row = index.row();
    const QRect r = option.rect;
    const bool enabled = m_list->isEnabled() && m_list->IsEnabled(row);
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& palette = option.palette;
    const QColor background = selected && enabled ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
    const int checkRight = r.left() + m_list->CheckWidth() + 2;

    painter->save();
    painter->fillRect(QRect(QPoint(r.left(), r.top()), QPoint(checkRight - 1, r.bottom())), background);
    const QPixmap& images = m_list->CheckImages();
    const int imageHeight = images.isNull() ? m_list->CheckWidth() : images.height();
    const int top = r.top() + (m_list->MinimumItemHeight() - imageHeight) / 2;
    if (!images.isNull())
        painter->drawPixmap(r.left() + 1, top, images, m_list->GetCheck(row) * m_list->CheckWidth(), 0,
                            m_list->CheckWidth(), imageHeight);

    const QRect textArea(QPoint(checkRight, r.top()), r.bottomRight());
    painter->fillRect(textArea, background);
    QColor ink = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    if (!enabled)
        ink = QColor(128, 128, 128);
    painter->setPen(ink);
    painter->setFont(option.font);
    painter->drawText(QRectF(textArea), index.data(Qt::DisplayRole).toString(), ItemTextOption());
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.rect = r;
        focus.palette = palette;
        m_list->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_list);
    }
    painter->restore();
}

QSize CCheckListBoxEx::Delegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {option.rect.width(), m_list->MeasureItem(index.row())};
}
