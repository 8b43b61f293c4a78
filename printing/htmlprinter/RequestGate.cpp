#include "printing/htmlprinter/RequestGate.h"

#include <QFileInfo>
#include <QWebEngineUrlRequestInfo>

RequestGate::RequestGate(const PageAddress& address, qv::htmlprinter::PageFiles files, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent),
      kind_(address.kind),
      folder_(address.folder),
      page_(address.filePath),
      files_(std::move(files))
{
}

bool RequestGate::Allows(const QUrl& url) const
{
    const QString scheme = url.scheme().toLower();
    // Data inside the page itself reaches neither the network nor a file.
    if (scheme == QLatin1String("data"))
        return kind_ != PageAddress::Kind::Refused && kind_ != PageAddress::Kind::None;
    if (kind_ == PageAddress::Kind::Web)
        return scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (kind_ != PageAddress::Kind::StoredFile || folder_.isEmpty() || !url.isLocalFile())
        return false;
    // Links and ".." are resolved first; a file that does not exist is not loaded either.
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (path.isEmpty() || !path.startsWith(folder_ + QLatin1Char('/')))
        return false;
    return !files_ || path == page_ || files_->contains(path.mid(folder_.size() + 1).toStdString());
}

void RequestGate::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (Allows(info.requestUrl()))
        return;
    ++blocked_;
    info.block(true);
}
