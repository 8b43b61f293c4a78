#pragma once
// Internals of CCheckListBoxEx: where an item keeps its record, and the delegate that draws the
// items and gives their heights.

#include "console/CCheckListBoxEx.h"

#include <QStyledItemDelegate>
#include <QTextOption>

namespace qv::console {

// The record of an item: check state, enabled flag, the caller's item data.
inline constexpr int kStateRole = Qt::UserRole + 1;
inline constexpr int kEnabledRole = Qt::UserRole + 2;
inline constexpr int kDataRole = Qt::UserRole + 3;

// The styles in which an item is only checked or unchecked (also a list without a style).
inline bool IsTwoStateStyle(int style)
{
    return style == CCheckListBoxEx::kNoStyle || style == CCheckListBoxEx::kCheckBox ||
           style == CCheckListBoxEx::kAutoCheckBox;
}

// How an item's text is laid out: wrapped at a blank, or within a word longer than the line.
QTextOption ItemTextOption();
// The lines text takes when wrapped at width pixels in font (each line break starts a line).
int CountWrappedLines(const QString& text, const QFont& font, int width);

} // namespace qv::console

class CCheckListBoxEx::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(CCheckListBoxEx* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CCheckListBoxEx* m_list;
};
