#pragma once
// PDF page work on finished documents (qpdf): page sizes, and laying one document's pages over
// another's without touching the text of either.

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <vector>

// Each page's size in points (its media box); empty (and *error set) when the PDF cannot be read.
std::vector<QSizeF> PdfPageSizes(const QByteArray& pdf, QString* error);

// Page i of overlay drawn over page i of base, scaled to fit it; pages of base beyond the
// overlay's stay as they are. Empty (and *error set) on failure.
QByteArray OverlayPdfPages(const QByteArray& base, const QByteArray& overlay, QString* error);
