#include "printing/printworker/CupsRoute.h"

#include "platform/print/Print.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <algorithm>
#include <optional>

namespace qv::printworker {

namespace {

// Pictures that say nothing about their resolution are taken as screen pictures.
constexpr double kDefaultPictureDpi = 96.0;

std::optional<std::string> DefaultPrinter()
{
    char name[512];
    DWORD size = sizeof name;
    if (!GetDefaultPrinterA(name, &size))
        return std::nullopt;
    return std::string(name);
}

CupsOutcome NoPrinter()
{
    CupsOutcome outcome;
    outcome.noPrinter = true;
    outcome.failure = "there is no default printer";
    return outcome;
}

std::string LayerFailure(const std::string& what)
{
    const std::string why = qv::print::PrintErrorText();
    return why.empty() ? what : what + ": " + why;
}

CupsOutcome DeliverPdf(const std::string& printer, const std::string& path, const std::string& title)
{
    CupsOutcome outcome;
    if (qv::print::PrintPdfFile(printer.c_str(), path.c_str(), title.c_str()) > 0)
        outcome.printed = true;
    else
        outcome.failure = LayerFailure("the printer \"" + printer + "\" did not take the document");
    return outcome;
}

// The printer's paper and printable area, in its device units.
struct Paper {
    int dpi = 0;
    int width = 0, height = 0;   // the paper
    int left = 0, top = 0;       // paper edge to printable area
    int usableWidth = 0, usableHeight = 0;
};

std::optional<Paper> PaperOf(const std::string& printer)
{
    HDC dc = CreateDCA("WINSPOOL", printer.c_str(), nullptr, nullptr);
    if (!dc)
        return std::nullopt;
    Paper paper;
    paper.dpi = GetDeviceCaps(dc, LOGPIXELSX);
    paper.width = GetDeviceCaps(dc, PHYSICALWIDTH);
    paper.height = GetDeviceCaps(dc, PHYSICALHEIGHT);
    paper.left = GetDeviceCaps(dc, PHYSICALOFFSETX);
    paper.top = GetDeviceCaps(dc, PHYSICALOFFSETY);
    paper.usableWidth = GetDeviceCaps(dc, HORZRES);
    paper.usableHeight = GetDeviceCaps(dc, VERTRES);
    DeleteDC(dc);
    if (paper.dpi <= 0 || paper.usableWidth <= 0 || paper.usableHeight <= 0)
        return std::nullopt;
    return paper;
}

// Lays the picture out on one page of the printer's paper: at its own size, made smaller when
// it does not fit the printable area, centred across the page.
bool WritePicturePdf(const QImage& image, const Paper& paper, const std::string& title, QIODevice* out)
{
    QPdfWriter writer(out);
    writer.setTitle(QString::fromStdString(title));
    writer.setCreator(QStringLiteral("Quorvex"));
    writer.setResolution(paper.dpi);
    const QPageSize size(QSizeF(paper.width * 72.0 / paper.dpi, paper.height * 72.0 / paper.dpi), QPageSize::Point,
                         QString(), QPageSize::ExactMatch);
    if (!writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0))))
        return false;
    const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : kDefaultPictureDpi / 0.0254;
    const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : kDefaultPictureDpi / 0.0254;
    double width = image.width() / (dpmX * 0.0254) * paper.dpi;
    double height = image.height() / (dpmY * 0.0254) * paper.dpi;
    const double scale = std::min({1.0, paper.usableWidth / width, paper.usableHeight / height});
    width *= scale;
    height *= scale;
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double x = paper.left + (paper.usableWidth - width) / 2;
    painter.drawImage(QRectF(x, paper.top, width, height), image);
    return painter.end();
}

} // namespace

CupsOutcome PrintPdfPart(const std::string& path, const std::string& title)
{
    const auto printer = DefaultPrinter();
    if (!printer)
        return NoPrinter();
    return DeliverPdf(*printer, path, title);
}

CupsOutcome PrintPostScriptPart(const std::string& path, const std::string& title)
{
    const auto printer = DefaultPrinter();
    if (!printer)
        return NoPrinter();
    CupsOutcome outcome;
    if (*printer == qv::print::kPdfPrinterName) {
        outcome.failure = "PostScript is printed by the print system only, not into PDF files";
        return outcome;
    }
    const auto slash = printer->find('/');
    const std::string queue = printer->substr(0, slash);
    const std::string instance = slash == std::string::npos ? "" : printer->substr(slash + 1);
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), instance.empty() ? nullptr : instance.c_str());
    if (!dest) {
        outcome.failure = "no printer named \"" + *printer + "\"";
        return outcome;
    }
    // The print system recognises PostScript by its content and converts it for the printer.
    const int job = cupsPrintFile(dest->name, path.c_str(), title.c_str(), dest->num_options, dest->options);
    cupsFreeDests(1, dest);
    if (job > 0) {
        outcome.printed = true;
    } else {
        const char* why = cupsLastErrorString();
        outcome.failure = std::string("the print system refused the job") + (why ? std::string(": ") + why : "");
    }
    return outcome;
}

CupsOutcome PrintImagePart(const std::string& path, const std::string& title)
{
    const auto printer = DefaultPrinter();
    if (!printer)
        return NoPrinter();
    CupsOutcome outcome;
    const auto paper = PaperOf(*printer);
    if (!paper) {
        outcome.failure = LayerFailure("the printer \"" + *printer + "\" cannot be opened");
        return outcome;
    }
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        outcome.failure = "the picture cannot be read: " + reader.errorString().toStdString();
        return outcome;
    }
    QTemporaryFile pdf(QDir::tempPath() + QStringLiteral("/quorvex-picture-XXXXXX.pdf"));
    if (!pdf.open() || !WritePicturePdf(image, *paper, title, &pdf) || !pdf.flush()) {
        outcome.failure = "the picture cannot be laid out on a page";
        return outcome;
    }
    return DeliverPdf(*printer, pdf.fileName().toStdString(), title);
}

} // namespace qv::printworker
