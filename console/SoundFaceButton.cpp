#include "console/SoundFaceButton.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace qv::console {

namespace {

// The raised frame of the face: its rectangle r runs from (0, 0) to (right, bottom).
void DrawRaisedFrame(QPainter& p, int right, int bottom, const QPalette& palette)
{
    p.setPen(palette.color(QPalette::Light));
    p.drawLine(0, bottom, 0, 0);
    p.drawLine(0, 0, right, 0);
    p.setPen(palette.color(QPalette::Shadow));
    p.drawLine(right, 0, right, bottom);
    p.drawLine(right, bottom, 0, bottom);
    p.setPen(palette.color(QPalette::Dark));
    p.drawLine(1, bottom - 1, right - 1, bottom - 1);
    p.drawLine(right - 1, bottom - 1, right - 1, 1);
}

void DrawSymbol(QPainter& p, SoundFace face, int cx, int cy, int extent, const QColor& colour, int shift)
{
    p.setPen(colour);
    p.setBrush(colour);
    cx += shift;
    cy += shift;
    if (face == SoundFace::Play) {
        const int e = extent / 8;
        p.drawPolygon(QPolygon({QPoint(cx - e, cy - 2 * e), QPoint(cx + e, cy), QPoint(cx - e, cy + 2 * e)}));
    } else {
        const int c = extent / 4;
        p.fillRect(QRect(QPoint(cx - c, cy - c), QPoint(cx + c, cy + c)), colour);
    }
}

} // namespace

void DrawSoundFace(QPainter& p, const QRect& client, SoundFace face, bool enabled, bool focused,
                   const QPalette& palette)
{
    // The face's rectangle: the client area less one pixel on the right and at the bottom.
    const int right = client.width() - 2;
    const int bottom = client.height() - 2;
    p.save();
    p.translate(client.topLeft());
    DrawRaisedFrame(p, right, bottom, palette);
    p.fillRect(QRect(QPoint(1, 1), QPoint(right - 2, bottom - 2)), palette.color(QPalette::Button));
    const int cx = right / 2;
    const int cy = bottom / 2;
    const int extent = std::min(right, bottom);
    if (enabled) {
        DrawSymbol(p, face, cx, cy, extent, palette.color(QPalette::ButtonText), 0);
    } else {
        DrawSymbol(p, face, cx, cy, extent, palette.color(QPalette::Light), 1);
        DrawSymbol(p, face, cx, cy, extent, palette.color(QPalette::Disabled, QPalette::ButtonText), 0);
    }
    if (focused) {
        p.setPen(QPen(palette.color(QPalette::ButtonText), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(2, 2), QPoint(right - 2, bottom - 2)));
    }
    p.restore();
}

} // namespace qv::console

CSoundFaceButton::CSoundFaceButton(qv::console::SoundFace face, QWidget* parent)
    : QAbstractButton(parent), m_face(face)
{
}

void CSoundFaceButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    qv::console::DrawSoundFace(painter, rect(), m_face, isEnabled(), hasFocus(), palette());
}
