#pragma once
// The object behind an HDC: a printer's page geometry, the selected font and text alignment,
// and the document being made (a PDF in memory, one QPainter over all its pages).

#include "platform/print/Print_private.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>

#include <memory>
#include <optional>
#include <string>

struct DeviceContext {
public:
    explicit DeviceContext(qv::print::detail::PrinterTarget target);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    int Caps(int index) const;

    // Selects a live font handle; returns the one selected before.
    HGDIOBJ SelectFont(HGDIOBJ font);
    const QFontMetrics& Metrics() const { return *metrics_; }
    TEXTMETRICA TextMetrics() const;
    int TextWidth(std::u16string_view text) const;

    UINT textAlign = TA_LEFT | TA_TOP;

    int StartDoc(const DOCINFOA& info);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();
    // The painter of the open page; null when no page is open.
    QPainter* PagePainter() { return pageOpen_ ? &painter_ : nullptr; }

private:
    void CloseDocument();

    qv::print::detail::PrinterTarget target_;
    // Fonts are measured on a device of the same kind and resolution as the document's.
    QBuffer measureBuffer_;
    QPdfWriter measureDevice_;

    HGDIOBJ fontHandle_ = nullptr;
    LOGFONTA logFont_{};
    QFont font_;
    std::optional<QFontMetrics> metrics_;

    bool docOpen_ = false;
    bool pageOpen_ = false;
    int pagesEnded_ = 0;
    int jobNumber_ = 0;
    std::string title_;
    std::string output_;
    std::unique_ptr<QBuffer> docBuffer_;
    std::unique_ptr<QPdfWriter> docWriter_;
    QPainter painter_;
};
