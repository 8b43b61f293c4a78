#pragma once
// What the printing layer's sources share: printers, the Qt application, errors, fonts, the
// decoding of 8-bit text and PDF delivery. Not for use outside platform/print.

#include "platform/print/Print.h"

#include <QByteArray>
#include <QFont>
#include <QPageLayout>
#include <QString>

#include <optional>
#include <string>

class QPaintDevice;

// A GDI object: only fonts exist. A font never changes once made.
struct GdiObject {
    LOGFONTA logFont{};
};

namespace qv::print::detail {

// The table of live handles (device contexts and fonts), so that a stale or made-up handle
// is refused instead of followed.
void AddHandle(const void* handle);
void RemoveHandle(const void* handle);
bool IsLiveHandle(const void* handle);

// Sets this thread's last error and the text PrintErrorText() returns.
void SetPrintError(DWORD code, const std::string& text = {});

// Makes sure the process has a QGuiApplication (see Print.h); false when it cannot have one.
bool EnsureGuiApplication();

// Where a printer's documents go and how its pages look.
struct PrinterTarget {
    std::string name;
    std::string pdfFolder; // not empty: QUORVEX_PRINT_TO_PDF mode
    QPageLayout layout;    // paper size, orientation and the printable area's margins
    int dpi = 0;           // device units per inch
};

// The folder of QUORVEX_PRINT_TO_PDF; empty when printing goes to the print system.
std::string PdfFolder();
// The default printer's name, if there is one (QUORVEX_PRINT_TO_PDF, QUORVEX_PRINTER, CUPS).
std::optional<std::string> DefaultPrinterName();
// True when a printer of that name exists.
bool PrinterExists(const std::string& name);
// The printer's target with its default page layout; needs the Qt application. Empty when there
// is no such printer (the last error is set).
std::optional<PrinterTarget> OpenPrinterTarget(const std::string& name);

// Hands a finished PDF document to the target: to the output file when one is given, else to
// the PDF folder or the print system. The job's number, or 0 with the last error set.
int DeliverPdf(const PrinterTarget& target, const QByteArray& pdf, const std::string& title,
               const char* output);

// 8-bit text in the process code page (UTF-8, Latin-1 for stray bytes) as a QString.
QString DecodeProcessText(const char* text, int count);

// The font a LOGFONTA asks for, on a device of the given resolution.
QFont MakeQFont(const LOGFONTA& logFont, const QPaintDevice& device, int dpi);
// The metrics GetTextMetrics reports for a font made by MakeQFont.
TEXTMETRICA MakeTextMetrics(const QFont& font, const LOGFONTA& logFont, const QPaintDevice& device,
                            int dpi);
// The default font of every device context: shared, never in the handle table, never deleted.
GdiObject* DefaultFontObject();

} // namespace qv::print::detail
