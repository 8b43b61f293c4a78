#include "platform/print/DeviceContext.h"

#include <atomic>
#include <cmath>

using namespace qv::print::detail;

namespace {

std::atomic<int> g_documentNumber{0};

constexpr char kCreator[] = "Quorvex";

} // namespace

DeviceContext::DeviceContext(PrinterTarget target)
    : target_(std::move(target)), measureDevice_(&measureBuffer_)
{
    measureDevice_.setResolution(target_.dpi);
    measureDevice_.setPageLayout(target_.layout);
    SelectFont(DefaultFontObject());
}

DeviceContext::~DeviceContext()
{
    if (docOpen_)
        AbortDoc();
}

int DeviceContext::Caps(int index) const
{
    const QRect full = target_.layout.fullRectPixels(target_.dpi);
    const QRect paint = target_.layout.paintRectPixels(target_.dpi);
    const QRectF paintMm = target_.layout.paintRect(QPageLayout::Millimeter);
    switch (index) {
    case TECHNOLOGY:
        return DT_RASPRINTER;
    case HORZSIZE:
        return static_cast<int>(std::lround(paintMm.width()));
    case VERTSIZE:
        return static_cast<int>(std::lround(paintMm.height()));
    case HORZRES:
        return paint.width();
    case VERTRES:
        return paint.height();
    case LOGPIXELSX:
    case LOGPIXELSY:
        return target_.dpi;
    case PHYSICALWIDTH:
        return full.width();
    case PHYSICALHEIGHT:
        return full.height();
    case PHYSICALOFFSETX:
        return paint.left() - full.left();
    case PHYSICALOFFSETY:
        return paint.top() - full.top();
    default:
        return 0;
    }
}

HGDIOBJ DeviceContext::SelectFont(HGDIOBJ font)
{
    HGDIOBJ previous = fontHandle_;
    fontHandle_ = font;
    logFont_ = font->logFont;
    font_ = MakeQFont(logFont_, measureDevice_, target_.dpi);
    metrics_.emplace(font_, &measureDevice_);
    if (painter_.isActive())
        painter_.setFont(font_);
    return previous;
}

TEXTMETRICA DeviceContext::TextMetrics() const
{
    return MakeTextMetrics(font_, logFont_, measureDevice_, target_.dpi);
}

int DeviceContext::TextWidth(std::u16string_view text) const
{
    if (text.empty())
        return 0;
    return metrics_->horizontalAdvance(
        QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size())));
}

int DeviceContext::StartDoc(const DOCINFOA& info)
{
    if (docOpen_) {
        SetPrintError(ERROR_INVALID_PARAMETER, "a document is already open on this device context");
        return SP_ERROR;
    }
    title_ = info.lpszDocName ? info.lpszDocName : "";
    output_ = info.lpszOutput ? info.lpszOutput : "";
    docBuffer_ = std::make_unique<QBuffer>();
    docBuffer_->open(QIODevice::WriteOnly); // the PDF engine writes to a device it is given open
    docWriter_ = std::make_unique<QPdfWriter>(docBuffer_.get());
    docWriter_->setResolution(target_.dpi);
    docWriter_->setPageLayout(target_.layout);
    docWriter_->setTitle(QString::fromUtf8(title_.c_str()));
    docWriter_->setCreator(QString::fromLatin1(kCreator));
    docOpen_ = true;
    pagesEnded_ = 0;
    jobNumber_ = ++g_documentNumber;
    return jobNumber_;
}

int DeviceContext::StartPage()
{
    if (!docOpen_) {
        SetPrintError(ERROR_SPL_NO_STARTDOC);
        return SP_ERROR;
    }
    if (pageOpen_) {
        SetPrintError(ERROR_INVALID_PARAMETER, "the page is already started");
        return SP_ERROR;
    }
    if (!painter_.isActive()) {
        // The painter's first page starts with it.
        if (!painter_.begin(docWriter_.get())) {
            SetPrintError(ERROR_PRINT_CANCELLED, "cannot start the document's first page");
            return SP_ERROR;
        }
        painter_.setPen(Qt::black);
        painter_.setFont(font_);
    } else if (!docWriter_->newPage()) {
        SetPrintError(ERROR_PRINT_CANCELLED, "cannot start a new page");
        return SP_ERROR;
    }
    pageOpen_ = true;
    return 1;
}

int DeviceContext::EndPage()
{
    if (!docOpen_) {
        SetPrintError(ERROR_SPL_NO_STARTDOC);
        return SP_ERROR;
    }
    if (!pageOpen_) {
        SetPrintError(ERROR_INVALID_PARAMETER, "no page is started");
        return SP_ERROR;
    }
    pageOpen_ = false;
    ++pagesEnded_;
    return 1;
}

int DeviceContext::EndDoc()
{
    if (!docOpen_) {
        SetPrintError(ERROR_SPL_NO_STARTDOC);
        return SP_ERROR;
    }
    if (pageOpen_)
        EndPage();
    if (painter_.isActive())
        painter_.end();
    int result = jobNumber_;
    if (pagesEnded_ > 0) {
        const int job = DeliverPdf(target_, docBuffer_->data(), title_, output_.c_str());
        if (job <= 0)
            result = SP_ERROR;
    }
    CloseDocument();
    return result;
}

int DeviceContext::AbortDoc()
{
    if (!docOpen_) {
        SetPrintError(ERROR_SPL_NO_STARTDOC);
        return SP_ERROR;
    }
    if (painter_.isActive())
        painter_.end();
    CloseDocument();
    return 1;
}

void DeviceContext::CloseDocument()
{
    docWriter_.reset();
    docBuffer_.reset();
    docOpen_ = false;
    pageOpen_ = false;
    pagesEnded_ = 0;
}
