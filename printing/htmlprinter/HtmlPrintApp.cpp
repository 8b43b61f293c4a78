#include "printing/htmlprinter/HtmlPrintApp.h"

#include "printing/htmlprinter/HtmlPrintDialog.h"
#include "printing/htmlprinter/HtmlPrinterLaunch.h"
#include "printing/htmlprinter/PageSetupText.h"
#include "printing/htmlprinter/ServicesIni.h"
#include "printing/htmlprinter/UnprivilegedPrint.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QQuickWindow>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace qv::htmlprinter;

namespace {

bool HasDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// The variable's value, or the default when it is not set (set but empty stays empty).
QString PageSetupValue(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    return QString::fromUtf8(value ? value : fallback);
}

} // namespace

void HtmlPrintApp::PrepareEnvironment()
{
    if (!HasDisplay())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

int HtmlPrintApp::Run(int argc, char** argv)
{
    PageFiles files;
    std::string why;
    if (!ReadPageFiles(&files, &why)) {
        std::fprintf(stderr, "HtmlPrinter: %s\n", why.c_str());
        return kHtmlPrinterFailed;
    }
    // Mail is never laid out with root's rights, nor without the browser's sandbox (which
    // refuses to run as root).
    if (geteuid() == 0)
        return PrintAsUnprivileged(CommandLineTail(argc, argv).toStdString(), files);
    PrepareEnvironment();
    // Taken before Qt reads its own options out of the arguments.
    HtmlPrintOptions options;
    options.files = std::move(files);
    options.address = CommandLineTail(argc, argv);
    options.shownAddress = PageSetupValue(kShownAddressVariable, "");
    options.header = PageSetupValue(kPageHeaderVariable, kDefaultPageHeader);
    options.footer = PageSetupValue(kPageFooterVariable, kDefaultPageFooter);
    options.showWindow = ReadShowHtml() != 0;

    // The browser engine's set-up, before the application object as Qt asks: contexts shared
    // between its threads, and without a display (the offscreen platform has no OpenGL to share)
    // the software scene graph, so the engine never looks for an OpenGL context that cannot be.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!HasDisplay())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    // The browser's start-up report is not of interest to whoever reads our output (rules in
    // QT_LOGGING_RULES still come first).
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    HtmlPrintDialog dialog(options);
    if (const std::optional<int> status = dialog.Start())
        return *status;
    return app.exec();
}
