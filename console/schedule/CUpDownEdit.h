#pragma once
// CUpDownEdit: the hour or minute field of a time row. The Up and Down keys step the row's
// focused field (and so repaint the bar through the row's change handler); leaving the field
// rewrites it in its full form.

#include <QLineEdit>

namespace qv::console {

class CTimeEntry;

class CUpDownEdit : public QLineEdit {
public:
    // field: 0 the hour, 1 the minute.
    CUpDownEdit(CTimeEntry* row, int field, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CTimeEntry* m_row;
    int m_field;
};

} // namespace qv::console
