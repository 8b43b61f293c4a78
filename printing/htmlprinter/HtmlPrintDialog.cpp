#include "printing/htmlprinter/HtmlPrintDialog.h"

#include "platform/print/Print.h"
#include "printing/htmlprinter/HtmlPrinterLaunch.h"
#include "printing/htmlprinter/PageDecoration.h"
#include "printing/htmlprinter/PdfOverlay.h"
#include "printing/htmlprinter/RequestGate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>

#include <cstdio>

using namespace qv::htmlprinter;

namespace {

// A page that has not loaded by then is given up (the browser may wait on a server for long).
constexpr int kLoadTimeoutMs = 180000;
// Making the PDF of a loaded page takes about a second; this is for a page that never ends.
constexpr int kPrintTimeoutMs = 120000;

std::optional<std::string> DefaultPrinter()
{
    char name[256];
    DWORD size = sizeof name;
    if (!GetDefaultPrinterA(name, &size))
        return std::nullopt;
    return std::string(name);
}

// What mail HTML may do in the browser: show itself and its pictures, nothing more.
void RestrictSettings(QWebEngineSettings* s)
{
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true); // RequestGate limits them
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
}

} // namespace

HtmlPrintDialog::HtmlPrintDialog(HtmlPrintOptions options) : options_(std::move(options))
{
    loadTimer_.setSingleShot(true);
    printTimer_.setSingleShot(true);
    connect(&loadTimer_, &QTimer::timeout, this,
            [this] { Finish(kHtmlPrinterTimedOut, QStringLiteral("the page did not finish loading")); });
    connect(&printTimer_, &QTimer::timeout, this,
            [this] { Finish(kHtmlPrinterTimedOut, QStringLiteral("printing the page did not finish")); });
}

HtmlPrintDialog::~HtmlPrintDialog() = default;

std::optional<int> HtmlPrintDialog::Start()
{
    address_ = ParsePageAddress(options_.address);
    switch (address_.kind) {
    case PageAddress::Kind::None:
        std::fprintf(stderr, "HtmlPrinter: no address to print\n");
        return kHtmlPrinterNoAddress;
    case PageAddress::Kind::Refused:
        std::fprintf(stderr, "HtmlPrinter: refused address: %s\n", qPrintable(address_.text));
        return kHtmlPrinterRefused;
    case PageAddress::Kind::StoredFile:
        if (address_.filePath.isEmpty()) {
            std::fprintf(stderr, "HtmlPrinter: no such file: %s\n", qPrintable(address_.text));
            return kHtmlPrinterLoadFailed;
        }
        break;
    case PageAddress::Kind::Web:
        break;
    }
    if (!options_.shownAddress.isEmpty())
        address_.text = options_.shownAddress;
    const std::optional<std::string> printer = DefaultPrinter();
    if (printer)
        geometry_ = GeometryForPrinter(*printer);
    if (!printer || !geometry_) {
        std::fprintf(stderr, "HtmlPrinter: there is no default printer\n");
        return kHtmlPrinterNoPrinter;
    }
    printer_ = *printer;
    MakePage();
    loadTimer_.start(kLoadTimeoutMs);
    SetStatus(QStringLiteral("Loading %1").arg(address_.text));
    page_->load(address_.url);
    return std::nullopt;
}

void HtmlPrintDialog::MakePage()
{
    // An off-the-record profile: no cache, no cookies, nothing written to disk.
    profile_ = std::make_unique<QWebEngineProfile>();
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    gate_ = std::make_unique<RequestGate>(address_, options_.files);
    profile_->setUrlRequestInterceptor(gate_.get());
    page_ = std::make_unique<QWebEnginePage>(profile_.get());
    RestrictSettings(page_->settings());
    connect(page_.get(), &QWebEnginePage::loadFinished, this, [this](bool ok) { OnLoadFinished(ok); });
    if (options_.showWindow)
        ShowWindow(PrintJobTitle(options_.footer, {address_.text, {}, QDateTime::currentDateTime(), 0, 0}));
}

void HtmlPrintDialog::ShowWindow(const QString& title)
{
    window_ = std::make_unique<QWidget>();
    window_->setWindowTitle(title);
    auto* layout = new QVBoxLayout(window_.get());
    auto* view = new QWebEngineView(window_.get());
    view->setPage(page_.get());
    status_ = new QLabel(window_.get());
    layout->addWidget(view, 1);
    layout->addWidget(status_);
    connect(page_.get(), &QWebEnginePage::loadProgress, this, [this](int percent) {
        if (!done_)
            SetStatus(QStringLiteral("Loading... %1%").arg(percent));
    });
    window_->resize(772, 564);
    window_->show();
}

void HtmlPrintDialog::OnLoadFinished(bool ok)
{
    if (done_ || finished_)
        return;
    loadTimer_.stop();
    if (!ok) {
        Finish(kHtmlPrinterLoadFailed, QStringLiteral("the page could not be loaded: ") + address_.text);
        return;
    }
    done_ = true;
    SetStatus(QStringLiteral("Done"));
    printTimer_.start(kPrintTimeoutMs);
    page_->printToPdf([this](const QByteArray& pdf) { OnPdf(pdf); }, geometry_->ContentLayout());
}

void HtmlPrintDialog::OnPdf(const QByteArray& pdf)
{
    if (finished_)
        return;
    printTimer_.stop();
    QString error;
    const std::vector<QSizeF> sizes = PdfPageSizes(pdf, &error);
    if (sizes.empty()) {
        Finish(kHtmlPrinterPrintFailed, QStringLiteral("the browser made no printable pages: ") + error);
        return;
    }
    PageSetupContext context{address_.text, page_->title(), QDateTime::currentDateTime(), 0, 0};
    const QByteArray decorations = DrawPageDecorations(sizes, *geometry_, options_.header, options_.footer, context);
    const QByteArray printed = decorations.isEmpty() ? QByteArray() : OverlayPdfPages(pdf, decorations, &error);
    if (printed.isEmpty()) {
        Finish(kHtmlPrinterPrintFailed, QStringLiteral("cannot add the header and footer: ") + error);
        return;
    }
    // Not the printer's failure: said as what it is.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/quorvex-html-XXXXXX.pdf"));
    if (!file.open() || file.write(printed) != printed.size() || !file.flush()) {
        Finish(kHtmlPrinterFailed,
               QStringLiteral("cannot write a temporary file in %1: %2").arg(QDir::tempPath(), file.errorString()));
        return;
    }
    const QString title = PrintJobTitle(options_.footer, context);
    SetStatus(QStringLiteral("Printing"));
    if (qv::print::PrintPdfFile(printer_.c_str(), file.fileName().toUtf8().constData(), title.toUtf8().constData()) <= 0) {
        Finish(kHtmlPrinterPrintFailed, QStringLiteral("the printer refused the job: ") +
                                            QString::fromStdString(qv::print::PrintErrorText()));
        return;
    }
    Finish(kHtmlPrinterPrinted);
}

void HtmlPrintDialog::SetStatus(const QString& text)
{
    if (status_)
        status_->setText(text);
}

void HtmlPrintDialog::Finish(int status, const QString& why)
{
    if (finished_)
        return;
    finished_ = true;
    loadTimer_.stop();
    printTimer_.stop();
    if (!why.isEmpty())
        std::fprintf(stderr, "HtmlPrinter: %s\n", qPrintable(why));
    QCoreApplication::exit(status);
}
