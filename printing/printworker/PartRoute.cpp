#include "printing/printworker/PartRoute.h"

#include <QByteArray>
#include <QImageReader>


namespace qv::printworker {

namespace {

// The types under which mailers send Internet shortcut files.
const char* const kShortcutTypes[] = {
    "application/x-mswinurl",
    "application/internet-shortcut",
    "application/x-internet-shortcut",
    "application/x-url",
};

bool IsReadableImage(const std::string& mediaType)
{
    return QImageReader::supportedMimeTypes().contains(QByteArray::fromStdString(mediaType));
}

} // namespace

PartRoute RouteForPart(const PrintPart& part)
{
    const std::string media = MediaTypeOf(part);
    const std::string type = media.substr(0, media.find('/'));
    if (media == "text/html" || media == "application/xhtml+xml")
        return PartRoute::Html;
    for (const char* shortcut : kShortcutTypes)
        if (media == shortcut)
            return PartRoute::InternetShortcut;
    if (type == "text" || media == "message/news")
        return PartRoute::Text;
    if (media == "application/pdf" || media == "application/x-pdf")
        return PartRoute::Pdf;
    if (media == "application/postscript")
        return PartRoute::PostScript;
    if (type == "image" && IsReadableImage(media))
        return PartRoute::Image;
    return PartRoute::Other;
}

} // namespace qv::printworker
