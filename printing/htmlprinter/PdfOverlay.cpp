#include "printing/htmlprinter/PdfOverlay.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>

namespace {

void Open(QPDF& pdf, const char* name, const QByteArray& data)
{
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile(name, data.constData(), static_cast<size_t>(data.size()));
}

// Puts the form (a page of the overlay, already in this document) on top of the page.
void PlaceOnTop(QPDFPageObjectHelper& page, QPDFObjectHandle form)
{
    QPDFObjectHandle resources = page.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        page.getObjectHandle().replaceKey("/Resources", resources);
    }
    if (!resources.getKey("/XObject").isDictionary())
        resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    int suffix = 1;
    const std::string name = resources.getUniqueResourceName("/Quorvex", suffix);
    resources.getKey("/XObject").replaceKey(name, form);
    const std::string placement =
        page.placeFormXObject(form, name, page.getTrimBox().getArrayAsRectangle());
    // The page's own content runs in a saved graphics state, so the form starts from the default.
    QPDF& owner = page.getObjectHandle().getQPDF();
    page.addPageContents(QPDFObjectHandle::newStream(&owner, "q\n"), true);
    page.addPageContents(QPDFObjectHandle::newStream(&owner, "\nQ\nq\n" + placement + "\nQ\n"), false);
}

} // namespace

std::vector<QSizeF> PdfPageSizes(const QByteArray& pdf, QString* error)
{
    try {
        QPDF document;
        Open(document, "page", pdf);
        std::vector<QSizeF> sizes;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(document).getAllPages()) {
            const auto box = page.getMediaBox().getArrayAsRectangle();
            sizes.emplace_back(box.urx - box.llx, box.ury - box.lly);
        }
        if (sizes.empty() && error)
            *error = QStringLiteral("the PDF has no pages");
        return sizes;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return {};
    }
}

QByteArray OverlayPdfPages(const QByteArray& base, const QByteArray& overlay, QString* error)
{
    try {
        QPDF document;
        Open(document, "page", base);
        QPDF top;
        Open(top, "header and footer", overlay);
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(document).getAllPages();
        std::vector<QPDFPageObjectHelper> tops = QPDFPageDocumentHelper(top).getAllPages();
        for (std::size_t i = 0; i < pages.size() && i < tops.size(); ++i)
            PlaceOnTop(pages[i], document.copyForeignObject(tops[i].getFormXObjectForPage()));
        QPDFWriter writer(document);
        writer.setOutputMemory();
        writer.write();
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char*>(out->getBuffer()), static_cast<qsizetype>(out->getSize()));
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return {};
    }
}
