#pragma once
// Where things go on the printed paper, in points from the paper's top left corner: the area
// the page's content fills and the lines of the header and footer, within the printer's
// printable area.

#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>

#include <optional>
#include <string>

struct PageGeometry {
    QSizeF paper;          // points
    QMarginsF content;     // the content area's distances from the paper's edges
    double textLeft = 0;   // where header and footer lines begin and end
    double textRight = 0;
    double headerTop = 0;  // the top of the header line
    double footerBottom = 0; // the bottom of the footer line
    double textSize = 9;   // points

    // The layout the browser prints the content with.
    QPageLayout ContentLayout() const;
};

// The geometry for the printer's default paper and printable area; empty (the last error set)
// when the printer does not exist.
std::optional<PageGeometry> GeometryForPrinter(const std::string& printer);
