// HtmlPrinter: prints one web page or stored HTML part on the default printer (see
// HtmlPrinterLaunch.h).
#include "printing/htmlprinter/HtmlPrintApp.h"

int main(int argc, char** argv)
{
    HtmlPrintApp app;
    return app.Run(argc, argv);
}
