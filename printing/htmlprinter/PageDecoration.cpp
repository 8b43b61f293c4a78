#include "printing/htmlprinter/PageDecoration.h"

#include <QBuffer>
#include <algorithm>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

// Device units of the decoration PDF per point: fine enough for exact placement.
constexpr int kUnitsPerPoint = 10;

// Draws one line's sections between left and right with its text's top at top (points).
void DrawLine(QPainter& painter, const PageSetupLine& line, double left, double right, double top)
{
    if (line.IsEmpty())
        return;
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double baseline = top * kUnitsPerPoint + metrics.ascent();
    const double x0 = left * kUnitsPerPoint;
    const double x1 = right * kUnitsPerPoint;
    const double gap = metrics.horizontalAdvance(QStringLiteral("    "));
    const double rightWidth = metrics.horizontalAdvance(line.right);
    const double centerWidth = metrics.horizontalAdvance(line.center);
    painter.drawText(QPointF(x1 - rightWidth, baseline), line.right);
    painter.drawText(QPointF((x0 + x1 - centerWidth) / 2, baseline), line.center);
    // The left section gives way when the line is full.
    double room = x1 - x0 - rightWidth - (line.right.isEmpty() ? 0 : gap);
    if (!line.center.isEmpty())
        room = std::min(room, (x1 - x0 - centerWidth) / 2 - gap);
    if (room > 0)
        painter.drawText(QPointF(x0, baseline), metrics.elidedText(line.left, Qt::ElideRight, room));
}

} // namespace

QByteArray DrawPageDecorations(const std::vector<QSizeF>& pageSizes, const PageGeometry& geometry,
                               const QString& header, const QString& footer, PageSetupContext context)
{
    if (pageSizes.empty())
        return {};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72 * kUnitsPerPoint);
    writer.setCreator(QStringLiteral("Quorvex"));
    auto layoutFor = [](const QSizeF& size) {
        return QPageLayout(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch),
                           QPageLayout::Portrait, QMarginsF());
    };
    writer.setPageLayout(layoutFor(pageSizes.front()));
    QPainter painter;
    if (!painter.begin(&writer))
        return {};
    QFont font(QStringLiteral("sans-serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(static_cast<int>(geometry.textSize * kUnitsPerPoint));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const double lineHeight = QFontMetricsF(font, &writer).height() / kUnitsPerPoint;
    context.pages = static_cast<int>(pageSizes.size());
    for (std::size_t i = 0; i < pageSizes.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(layoutFor(pageSizes[i]));
            writer.newPage();
        }
        // The content page may differ from the printer's paper: keep the bands at its edges.
        const double right = pageSizes[i].width() - (geometry.paper.width() - geometry.textRight);
        const double footerTop = pageSizes[i].height() - (geometry.paper.height() - geometry.footerBottom) - lineHeight;
        context.page = static_cast<int>(i) + 1;
        DrawLine(painter, ExpandPageSetup(header, context), geometry.textLeft, right, geometry.headerTop);
        DrawLine(painter, ExpandPageSetup(footer, context), geometry.textLeft, right, footerTop);
    }
    painter.end();
    return buffer.data();
}
