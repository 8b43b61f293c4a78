// Where finished PDF documents go: a named file, the PDF folder, or a print queue.
#include "platform/print/Print_private.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qv::print::detail {

namespace {

// Longest document-name part of a file name in the PDF folder (bytes).
constexpr std::size_t kMaxFileNameStem = 120;

std::atomic<int> g_localJobNumber{0};

int NextLocalJobNumber()
{
    return ++g_localJobNumber;
}

// The document name as a file name: no "/", no control characters, not "." or "..".
std::string FileNameStem(const std::string& title)
{
    std::string stem;
    for (unsigned char c : title)
        stem += (c < 0x20 || c == 0x7F || c == '/' || c == '\\') ? '_' : static_cast<char>(c);
    if (stem.size() > kMaxFileNameStem)
        stem.resize(kMaxFileNameStem);
    if (stem.empty() || stem == "." || stem == "..")
        stem = "document";
    return stem;
}

bool WriteAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Writes the document into the folder under a name no other document has taken (the name is
// claimed with O_EXCL, so parallel writers never share a file).
int WriteToFolder(const std::string& folder, const QByteArray& pdf, const std::string& title)
{
    const std::string stem = folder + "/" + FileNameStem(title);
    for (int n = 1; n < 10000; ++n) {
        const std::string path = stem + (n > 1 ? " (" + std::to_string(n) + ")" : "") + ".pdf";
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            SetPrintError(ERROR_PRINT_CANCELLED, "cannot create " + path + ": " + std::strerror(errno));
            return 0;
        }
        const bool ok = WriteAll(fd, pdf);
        ::close(fd);
        if (!ok) {
            ::unlink(path.c_str());
            SetPrintError(ERROR_PRINT_CANCELLED, "cannot write " + path);
            return 0;
        }
        return NextLocalJobNumber();
    }
    SetPrintError(ERROR_PRINT_CANCELLED, "no free file name for " + stem);
    return 0;
}

int WriteToFile(const char* output, const QByteArray& pdf)
{
    QFile file(QString::fromUtf8(output));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(pdf) != pdf.size()) {
        SetPrintError(ERROR_PRINT_CANCELLED, std::string("cannot write ") + output);
        return 0;
    }
    return NextLocalJobNumber();
}

// Submits a PDF file to a CUPS queue with the destination's own options (lpoptions).
int SubmitToCups(const std::string& printer, const std::string& path, const std::string& title)
{
    const auto slash = printer.find('/');
    const std::string queue = printer.substr(0, slash);
    const std::string instance = slash == std::string::npos ? "" : printer.substr(slash + 1);
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(),
                                         instance.empty() ? nullptr : instance.c_str());
    if (!dest) {
        SetPrintError(ERROR_INVALID_PRINTER_NAME, "no printer named \"" + printer + "\"");
        return 0;
    }
    const std::string jobTitle = title.empty() ? "Untitled document" : title;
    const int job = cupsPrintFile(dest->name, path.c_str(), jobTitle.c_str(), dest->num_options,
                                  dest->options);
    cupsFreeDests(1, dest);
    if (job <= 0) {
        const char* why = cupsLastErrorString();
        SetPrintError(ERROR_PRINT_CANCELLED, why ? why : "the print system refused the job");
        return 0;
    }
    return job;
}

} // namespace

int DeliverPdf(const PrinterTarget& target, const QByteArray& pdf, const std::string& title,
               const char* output)
{
    if (output && *output)
        return WriteToFile(output, pdf);
    if (!target.pdfFolder.empty())
        return WriteToFolder(target.pdfFolder, pdf, title);
    QTemporaryFile file(QDir::tempPath() + "/quorvex-print-XXXXXX.pdf");
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush()) {
        SetPrintError(ERROR_PRINT_CANCELLED, "cannot write a temporary file for the print job");
        return 0;
    }
    return SubmitToCups(target.name, file.fileName().toStdString(), title);
}

} // namespace qv::print::detail

namespace qv::print {

int PrintPdfFile(const char* printer, const char* path, const char* title)
{
    using namespace detail;
    if (!printer || !path) {
        SetPrintError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) {
        SetPrintError(ERROR_FILE_NOT_FOUND, std::string("cannot read ") + path);
        return 0;
    }
    if (!PrinterExists(printer)) {
        SetPrintError(ERROR_INVALID_PRINTER_NAME, std::string("no printer named \"") + printer + "\"");
        return 0;
    }
    const std::string jobTitle = title ? title : "";
    const std::string folder = PdfFolder();
    if (!folder.empty())
        return WriteToFolder(folder, file.readAll(), jobTitle);
    return SubmitToCups(printer, path, jobTitle);
}

} // namespace qv::print
