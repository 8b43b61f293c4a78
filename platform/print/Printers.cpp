// Which printers exist, which one is the default, and how their pages look.
#include "platform/print/Print_private.h"

#include <QLocale>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace qv::print::detail {

namespace {

// Resolution of the PDF-folder printer and of printers that report none.
constexpr int kFallbackDpi = 1200;

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool SameName(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0; // queue names ignore case
}

// A CUPS destination by name ("queue" or "queue/instance"); null name: the default one.
bool CupsDestinationExists(const std::string* name, std::string* found)
{
    std::string queue, instance;
    if (name) {
        auto slash = name->find('/');
        queue = name->substr(0, slash);
        instance = slash == std::string::npos ? "" : name->substr(slash + 1);
    }
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name ? queue.c_str() : nullptr,
                                         instance.empty() ? nullptr : instance.c_str());
    if (!dest)
        return false;
    if (found) {
        *found = dest->name;
        if (dest->instance)
            *found += std::string("/") + dest->instance;
    }
    cupsFreeDests(1, dest);
    return true;
}

// The page size a printer without its own settings uses: the locale's usual paper, with a
// quarter inch that no printer can reach at every edge.
QPageLayout FallbackLayout()
{
    const bool letter = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
    return QPageLayout(QPageSize(letter ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(18, 18, 18, 18), QPageLayout::Point);
}

} // namespace

std::string PdfFolder()
{
    return Environment("QUORVEX_PRINT_TO_PDF");
}

std::optional<std::string> DefaultPrinterName()
{
    const std::string wanted = Environment("QUORVEX_PRINTER");
    if (!PdfFolder().empty()) {
        if (!wanted.empty() && !SameName(wanted, kPdfPrinterName))
            return std::nullopt;
        return std::string(kPdfPrinterName);
    }
    std::string found;
    if (!wanted.empty()) {
        if (!CupsDestinationExists(&wanted, &found))
            return std::nullopt;
        return found;
    }
    if (!CupsDestinationExists(nullptr, &found))
        return std::nullopt;
    return found;
}

bool PrinterExists(const std::string& name)
{
    if (name.empty())
        return false;
    if (!PdfFolder().empty())
        return SameName(name, kPdfPrinterName);
    return CupsDestinationExists(&name, nullptr);
}

std::optional<PrinterTarget> OpenPrinterTarget(const std::string& name)
{
    if (!PrinterExists(name)) {
        SetPrintError(ERROR_INVALID_PRINTER_NAME, "no printer named \"" + name + "\"");
        return std::nullopt;
    }
    PrinterTarget target;
    target.name = name;
    target.pdfFolder = PdfFolder();
    target.layout = FallbackLayout();
    target.dpi = kFallbackDpi;
    if (target.pdfFolder.empty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
        if (!info.isNull()) {
            QPrinter printer(info, QPrinter::HighResolution);
            if (printer.pageLayout().isValid())
                target.layout = printer.pageLayout();
            if (printer.resolution() > 0)
                target.dpi = printer.resolution();
        }
    }
    return target;
}

} // namespace qv::print::detail

BOOL GetDefaultPrinterA(char* buffer, DWORD* size)
{
    using namespace qv::print::detail;
    if (!size) {
        SetPrintError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::optional<std::string> name = DefaultPrinterName();
    if (!name) {
        SetPrintError(ERROR_FILE_NOT_FOUND, "there is no default printer");
        return FALSE;
    }
    const DWORD needed = static_cast<DWORD>(name->size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        SetPrintError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name->c_str(), needed);
    *size = needed;
    return TRUE;
}
