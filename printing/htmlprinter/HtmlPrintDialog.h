#pragma once
// Prints one page: loads the address into an off-screen browser page (scripts off, requests
// limited by RequestGate), waits until it has loaded, prints it to PDF with the header and
// footer laid over each page, and hands the result to the default printer. Ends the event loop
// with an exit status of HtmlPrinterLaunch.h.
//
// Ownership: the dialog owns its browser profile, page, request gate, timers and (with
// ShowHTML) its window; the page is destroyed before the profile it uses.

#include "printing/htmlprinter/PageAddress.h"
#include "printing/htmlprinter/PageFiles.h"
#include "printing/htmlprinter/PageGeometry.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

class QLabel;
class QWebEnginePage;
class QWebEngineProfile;
class QWidget;
class RequestGate;

struct HtmlPrintOptions {
    QString address;
    // The address that the job title and the page setup name, when not the one loaded (a copy
    // of the page); empty: the address.
    QString shownAddress;
    // A stored page: the files of its folder that it may load (nullopt: any).
    qv::htmlprinter::PageFiles files;
    QString header;
    QString footer;
    bool showWindow = false;
};

class HtmlPrintDialog : public QObject {
public:
    explicit HtmlPrintDialog(HtmlPrintOptions options);
    ~HtmlPrintDialog() override;

    // Starts loading; an exit status when the print ends before it could start.
    std::optional<int> Start();

private:
    void MakePage();
    void ShowWindow(const QString& title);
    void OnLoadFinished(bool ok);
    void OnPdf(const QByteArray& pdf);
    void SetStatus(const QString& text);
    void Finish(int status, const QString& why = {});

    HtmlPrintOptions options_;
    PageAddress address_;
    std::string printer_;
    std::optional<PageGeometry> geometry_;
    bool done_ = false;     // the page has finished loading
    bool finished_ = false; // the exit status is decided

    // Declared in this order so that each is destroyed before what it uses.
    std::unique_ptr<RequestGate> gate_;
    std::unique_ptr<QWebEngineProfile> profile_;
    std::unique_ptr<QWebEnginePage> page_;
    std::unique_ptr<QWidget> window_;
    QLabel* status_ = nullptr; // owned by window_
    QTimer loadTimer_;
    QTimer printTimer_;
};
