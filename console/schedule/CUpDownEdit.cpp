#include "console/schedule/CUpDownEdit.h"

#include "console/schedule/CTimeEntry.h"

#include <QKeyEvent>

namespace qv::console {

CUpDownEdit::CUpDownEdit(CTimeEntry* row, int field, QWidget* parent)
    : QLineEdit(parent), m_row(row), m_field(field)
{
    setMaxLength(2);
    setAlignment(Qt::AlignRight);
    setFrame(false);
}

void CUpDownEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up)
        m_row->Increment();
    else if (event->key() == Qt::Key_Down)
        m_row->Decrement();
    QLineEdit::keyPressEvent(event);
}

void CUpDownEdit::focusInEvent(QFocusEvent* event)
{
    m_row->SetFocusedField(m_field);
    QLineEdit::focusInEvent(event);
}

void CUpDownEdit::focusOutEvent(QFocusEvent* event)
{
    m_row->Rewrite(m_field);
    QLineEdit::focusOutEvent(event);
}

} // namespace qv::console
