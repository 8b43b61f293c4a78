#include "console/CIconButton.h"

#include "console/ConsoleIcons.h"

#include <QPainter>

CIconButton::CIconButton(UINT iconId, QWidget* parent)
    : QAbstractButton(parent), m_face(qv::console::ConsoleIconPixmap(iconId))
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CIconButton::sizeHint() const
{
    return m_face.isNull() ? QSize(qv::console::kIconSize, qv::console::kIconSize) : m_face.size();
}

void CIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_face.isNull())
        painter.drawPixmap(0, 0, m_face);
}
