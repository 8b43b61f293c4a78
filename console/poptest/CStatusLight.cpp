#include "console/poptest/CStatusLight.h"

#include "console/ConsoleIcons.h"

#include <QPainter>

namespace qv::console {

CStatusLight::CStatusLight(QWidget* parent) : QAbstractButton(parent), m_icon(kIconLightNotYet)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_face = ConsoleIconPixmap(m_icon);
}

void CStatusLight::SetIcon(UINT iconId)
{
    m_icon = iconId;
    m_face = ConsoleIconPixmap(iconId);
    update();
}

QSize CStatusLight::sizeHint() const
{
    return m_face.isNull() ? QSize(kIconSize, kIconSize) : m_face.size();
}

void CStatusLight::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_face.isNull())
        painter.drawPixmap(0, 0, m_face);
}

} // namespace qv::console
