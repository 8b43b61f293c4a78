#pragma once
// The program HtmlPrinter: prepares the process for the browser, reads the address and the
// page setup (HtmlPrinterLaunch.h) and runs one HtmlPrintDialog.

class HtmlPrintApp {
public:
    int Run(int argc, char** argv);

private:
    static void PrepareEnvironment();
};
