#include "printing/htmlprinter/PageAddress.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr QLatin1String kFilePrefix("file://");

PageAddress StoredFile(const QString& text, const QString& path)
{
    PageAddress address;
    address.kind = PageAddress::Kind::StoredFile;
    address.text = text;
    const QFileInfo info(path);
    // The canonical path resolves links and "..", so the folder rule sees where files really are.
    if (info.isFile()) {
        address.filePath = info.canonicalFilePath();
        address.folder = info.canonicalPath();
        address.url = QUrl::fromLocalFile(address.filePath);
    } else {
        address.url = QUrl::fromLocalFile(path);
    }
    return address;
}

PageAddress WebPage(const QString& text)
{
    PageAddress address;
    address.text = text;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !url.host().isEmpty()) {
        address.kind = PageAddress::Kind::Web;
        address.url = url;
    } else {
        address.kind = PageAddress::Kind::Refused;
    }
    return address;
}

} // namespace

QString CommandLineTail(int argc, char** argv)
{
    QStringList parts;
    for (int i = 1; i < argc; ++i)
        parts << QString::fromLocal8Bit(argv[i]);
    return parts.join(QLatin1Char(' '));
}

PageAddress ParsePageAddress(const QString& address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    if (text.startsWith(kFilePrefix, Qt::CaseInsensitive)) {
        // The path follows as it is on disk; only a local path (no host) is a stored file.
        const QString path = text.mid(kFilePrefix.size());
        if (!path.startsWith(QLatin1Char('/')))
            return PageAddress{PageAddress::Kind::Refused, text, {}, {}, {}};
        return StoredFile(text, QDir::cleanPath(path));
    }
    return WebPage(text);
}
