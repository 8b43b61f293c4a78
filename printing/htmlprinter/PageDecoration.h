#pragma once
// Draws the header and footer of every page into a PDF of its own, page for page the size of
// the printed content, to be laid over it.

#include "printing/htmlprinter/PageGeometry.h"
#include "printing/htmlprinter/PageSetupText.h"

#include <QByteArray>
#include <QString>

#include <vector>

// pageSizes: each content page's size in points. context.page and context.pages are filled in
// per page. An empty result means the PDF could not be made.
QByteArray DrawPageDecorations(const std::vector<QSizeF>& pageSizes, const PageGeometry& geometry,
                               const QString& header, const QString& footer, PageSetupContext context);
