#include "printing/htmlprinter/PageGeometry.h"

#include "platform/print/Print.h"

#include <QPageSize>

#include <algorithm>

namespace {

// The least distance from every paper edge to header, footer and content: a half inch at the
// sides, 0.3 inch above the header and below the footer.
constexpr double kSideMargin = 36;
constexpr double kBandMargin = 21.6;
// Between the header or footer line and the content.
constexpr double kBandGap = 12;

} // namespace

QPageLayout PageGeometry::ContentLayout() const
{
    return QPageLayout(QPageSize(paper, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                       QPageLayout::Portrait, content, QPageLayout::Point);
}

std::optional<PageGeometry> GeometryForPrinter(const std::string& printer)
{
    HDC dc = CreateDCA("WINSPOOL", printer.c_str(), nullptr, nullptr);
    if (!dc)
        return std::nullopt;
    const double dpi = GetDeviceCaps(dc, LOGPIXELSX);
    auto points = [dpi, dc](int index) { return GetDeviceCaps(dc, index) * 72.0 / dpi; };
    const QSizeF paper(points(PHYSICALWIDTH), points(PHYSICALHEIGHT));
    const double printLeft = points(PHYSICALOFFSETX);
    const double printTop = points(PHYSICALOFFSETY);
    const double printRight = printLeft + points(HORZRES);
    const double printBottom = printTop + points(VERTRES);
    DeleteDC(dc);

    PageGeometry g;
    g.paper = paper;
    g.textLeft = std::max(printLeft, kSideMargin);
    g.textRight = std::min(printRight, paper.width() - kSideMargin);
    g.headerTop = std::max(printTop, kBandMargin);
    g.footerBottom = std::min(printBottom, paper.height() - kBandMargin);
    const double band = g.textSize * 1.5 + kBandGap;
    g.content = QMarginsF(g.textLeft, g.headerTop + band, paper.width() - g.textRight,
                          paper.height() - g.footerBottom + band);
    return g;
}
