// The check list: item records, checks, sorting, and the clicks and keys that change checks.

#include "console/CCheckListBoxEx.h"

#include "console/CheckListBox_private.h"
#include "console/ConsoleIcons.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

using namespace qv::console;

CCheckListBoxEx::CCheckListBoxEx(QWidget* parent) : QListWidget(parent)
{
    m_checkImages = ConsoleBitmap(kBitmapCheckImages);
    if (!m_checkImages.isNull()) {
        m_checkWidth = m_checkImages.width() / 3;
        m_checkHeight = m_checkImages.height();
    }
    setWordWrap(true);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    m_delegate = new Delegate(this);
    setItemDelegate(m_delegate);
}

CCheckListBoxEx::~CCheckListBoxEx() = default;

bool CCheckListBoxEx::SetCheck(int row, int state)
{
    if (state < 0 || state > 2 || (state == 2 && IsTwoStateStyle(m_style)))
        return false;
    QListWidgetItem* it = item(row);
    if (!it)
        return false;
    it->setData(kStateRole, state);
    viewport()->update(visualItemRect(it));
    if (m_checkSet)
        m_checkSet(row);
    return true;
}

int CCheckListBoxEx::GetCheck(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? it->data(kStateRole).toInt() : 0;
}

void CCheckListBoxEx::Enable(int row, bool enabled)
{
    if (QListWidgetItem* it = item(row)) {
        it->setData(kEnabledRole, enabled);
        viewport()->update(visualItemRect(it));
    }
}

bool CCheckListBoxEx::IsEnabled(int row) const
{
    const QListWidgetItem* it = item(row);
    const QVariant enabled = it ? it->data(kEnabledRole) : QVariant();
    return !enabled.isValid() || enabled.toBool();
}

int CCheckListBoxEx::SortedPosition(const QString& text, std::uintptr_t data) const
{
    for (int row = 0; row < count(); ++row) {
        const int order = m_compare ? m_compare(data, GetItemData(row))
                                    : QString::compare(text, item(row)->text(), Qt::CaseInsensitive);
        if (order < 0)
            return row;
    }
    return count();
}

int CCheckListBoxEx::InsertString(int index, const QString& text, std::uintptr_t data)
{
    if (index < -1 || index > count())
        return -1;
    int row = index == -1 ? count() : index;
    if (m_sorted)
        row = SortedPosition(text, data);
    auto* it = new QListWidgetItem(text);
    it->setData(kStateRole, 0);
    it->setData(kEnabledRole, true);
    it->setData(kDataRole, QVariant::fromValue<quint64>(data));
    insertItem(row, it);
    return row;
}

int CCheckListBoxEx::AddString(const QString& text, std::uintptr_t data)
{
    return InsertString(-1, text, data);
}

bool CCheckListBoxEx::DeleteString(int row)
{
    QListWidgetItem* it = takeItem(row);
    delete it; // the item's record goes with it
    return it != nullptr;
}

std::uintptr_t CCheckListBoxEx::GetItemData(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? static_cast<std::uintptr_t>(it->data(kDataRole).value<quint64>()) : 0;
}

bool CCheckListBoxEx::SetItemData(int row, std::uintptr_t data)
{
    QListWidgetItem* it = item(row);
    if (!it)
        return false;
    if (!it->data(kStateRole).isValid()) {
        it->setData(kStateRole, 0);
        it->setData(kEnabledRole, true);
    }
    it->setData(kDataRole, QVariant::fromValue<quint64>(data));
    return true;
}

int CCheckListBoxEx::FindItemData(int start, std::uintptr_t data) const
{
    for (int row = start < 0 ? 0 : start; row < count(); ++row) {
        if (GetItemData(row) == data)
            return row;
    }
    return -1;
}

int CCheckListBoxEx::SelectItemData(int start, std::uintptr_t data)
{
    const int row = FindItemData(start, data);
    if (row >= 0)
        setCurrentRow(row);
    return row;
}

void CCheckListBoxEx::SetCompareItems(std::function<int(std::uintptr_t, std::uintptr_t)> compare)
{
    m_compare = std::move(compare);
}

int CCheckListBoxEx::NextState(int state) const
{
    const int modulus = m_style == kAutoThreeState ? 3 : 2;
    return state >= modulus ? 0 : (state + 1) % modulus;
}

void CCheckListBoxEx::AdvanceCheck(int row)
{
    SetCheck(row, NextState(GetCheck(row)));
    if (m_checkChanged)
        m_checkChanged(row);
}

bool CCheckListBoxEx::InCheckArea(QListWidgetItem* it, const QPoint& point) const
{
    return point.x() < visualItemRect(it).left() + m_checkWidth + 2;
}

void CCheckListBoxEx::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    QListWidgetItem* it = itemAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !it) {
        QListWidget::mousePressEvent(event);
        return;
    }
    const int itemRow = row(it);
    if (!IsEnabled(itemRow))
        return; // a disabled item ignores the click
    if (!IsAutomatic() || !InCheckArea(it, event->position().toPoint())) {
        QListWidget::mousePressEvent(event);
        return;
    }
    SetCheck(itemRow, NextState(GetCheck(itemRow)));
    QListWidget::mousePressEvent(event); // selects the item
    if (m_checkChanged)
        m_checkChanged(itemRow);
}

void CCheckListBoxEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidgetItem* it = itemAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && it && InCheckArea(it, event->position().toPoint())) {
        mousePressEvent(event);
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

void CCheckListBoxEx::keyPressEvent(QKeyEvent* event)
{
    const int caret = currentRow();
    QListWidgetItem* it = item(caret);
    if (event->key() != Qt::Key_Space || !IsAutomatic() || !it) {
        QListWidget::keyPressEvent(event);
        return;
    }
    const bool multiple = selectionMode() == MultiSelection || selectionMode() == ExtendedSelection;
    if (!IsEnabled(caret)) {
        it->setSelected(false);
    } else if (multiple) {
        if (it->isSelected())
            AdvanceCheck(caret);
        it->setSelected(!it->isSelected());
    } else {
        AdvanceCheck(caret);
    }
}

void CCheckListBoxEx::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    scheduleDelayedItemsLayout(); // the texts wrap anew
}

int CCheckListBoxEx::MinimumItemHeight() const
{
    // Eight dialog units high: a dialog unit is an eighth of the font's height.
    if (m_minItemHeight == 0)
        m_minItemHeight = fontMetrics().height();
    return m_minItemHeight;
}

int CCheckListBoxEx::MeasureItem(int row) const
{
    const QListWidgetItem* it = item(row);
    if (!it)
        return MinimumItemHeight();
    const int width = viewport()->width() - m_checkWidth - 2;
    const int lines = CountWrappedLines(it->text(), font(), width);
    return std::max(lines * MinimumItemHeight(), fontMetrics().height());
}
