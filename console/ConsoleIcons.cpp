// The console's pictures, drawn with QPainter so the module carries no image files.

#include "console/ConsoleIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace qv::console {

namespace {

const QColor kInk(40, 60, 110);
const QColor kPaper(250, 250, 245);
const QColor kAlert(210, 30, 30);

void DrawEnvelope(QPainter& p, qreal s)
{
    const QRectF body(s * 0.08, s * 0.25, s * 0.84, s * 0.55);
    p.setPen(QPen(kInk, s / 16));
    p.setBrush(kPaper);
    p.drawRect(body);
    QPainterPath flap;
    flap.moveTo(body.topLeft());
    flap.lineTo(body.center().x(), body.top() + body.height() * 0.6);
    flap.lineTo(body.topRight());
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);
}

// A coloured disc in the top right corner with a white mark.
void DrawBadge(QPainter& p, qreal s, const QColor& colour, const QString& mark)
{
    const QRectF disc(s * 0.52, s * 0.02, s * 0.46, s * 0.46);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(disc);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(qMax(6, int(s * 0.34)));
    p.setFont(font);
    p.drawText(disc, Qt::AlignCenter, mark);
}

void DrawLight(QPainter& p, qreal s, const QColor& colour)
{
    p.setPen(QPen(colour.darker(160), s / 16));
    p.setBrush(colour);
    p.drawEllipse(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76));
}

void DrawLetterTile(QPainter& p, qreal s, const QColor& colour, const QString& letters)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(s * 0.05, s * 0.05, s * 0.9, s * 0.9), s * 0.18, s * 0.18);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(qMax(6, int(s * (letters.size() > 1 ? 0.32 : 0.6))));
    p.setFont(font);
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, letters);
}

bool DrawIcon(QPainter& p, UINT id, qreal s)
{
    switch (id) {
    case kIconQuorvex: DrawEnvelope(p, s); return true;
    case kIconNewMail: DrawEnvelope(p, s); DrawBadge(p, s, kAlert, QStringLiteral("+")); return true;
    case kIconPullFailed: DrawEnvelope(p, s); DrawBadge(p, s, kAlert, QStringLiteral("!")); return true;
    case kIconLogo: DrawLetterTile(p, s, kInk, QStringLiteral("Q")); return true;
    case kIconSecondLogo: DrawLetterTile(p, s, QColor(30, 120, 80), QStringLiteral("Z")); return true;
    case kIconLan: DrawLetterTile(p, s, QColor(60, 110, 170), QStringLiteral("LAN")); return true;
    case kIconModem: DrawLetterTile(p, s, QColor(120, 90, 160), QStringLiteral("DUN")); return true;
    case kIconLightNotYet: DrawLight(p, s, QColor(160, 160, 160)); return true;
    case kIconLightPassed: DrawLight(p, s, QColor(40, 170, 60)); return true;
    case kIconLightFailed: DrawLight(p, s, kAlert); return true;
    default: return false;
    }
}

// One check image: a box, with a tick for checked, grey with a tick for indeterminate.
void DrawCheckImage(QPainter& p, int left, int state)
{
    const int n = kCheckImageSize;
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(state == 2 ? QColor(200, 200, 200) : Qt::white);
    p.drawRect(left, 0, n - 1, n - 1);
    if (state == 0)
        return;
    p.setPen(QPen(state == 2 ? QColor(110, 110, 110) : Qt::black, 2));
    p.drawPolyline(QPolygon({QPoint(left + 3, n / 2), QPoint(left + n / 2 - 1, n - 4), QPoint(left + n - 3, 3)}));
}

} // namespace

QPixmap ConsoleIconPixmap(UINT id, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!DrawIcon(painter, id, size))
        return {};
    return pixmap;
}

QIcon ConsoleIcon(UINT id)
{
    QIcon icon;
    for (int size : {16, 22, 32, 48}) {
        QPixmap pixmap = ConsoleIconPixmap(id, size);
        if (pixmap.isNull())
            return {};
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap ConsoleBitmap(UINT id)
{
    if (id != kBitmapCheckImages)
        return {};
    QPixmap pixmap(3 * kCheckImageSize, kCheckImageSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (int state = 0; state < 3; ++state)
        DrawCheckImage(painter, state * kCheckImageSize, state);
    return pixmap;
}

} // namespace qv::console
