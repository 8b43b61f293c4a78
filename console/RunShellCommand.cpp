#include "console/RunShellCommand.h"

#include "console/ConsoleDisplay.h"
#include "console/ConsoleStrings.h"
#include "console/SystemErrorText.h"
#include "platform/resources/Resources.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace qv::console {

namespace {

constexpr LONG kErrorNoAssociation = 1155;

bool IsWebAddress(const QString& file)
{
    const QUrl url(file);
    return url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1 &&
           (file.contains(QStringLiteral("://")) || url.scheme() == QStringLiteral("mailto"));
}

bool IsWebPage(const QString& file)
{
    const QString scheme = QUrl(file).scheme();
    return IsWebAddress(file) && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

// A display is needed to open anything with the desktop's program.
LONG OpenWithDesktop(const QUrl& url)
{
    if (!CanShowDialogs())
        return kErrorNoAssociation;
    return QDesktopServices::openUrl(url) ? ERROR_SUCCESS : kErrorNoAssociation;
}

LONG StartProgram(const QString& program, const std::string& parameters, const std::string& folder)
{
    const QStringList arguments = QProcess::splitCommand(QString::fromStdString(parameters));
    const QString directory = QString::fromStdString(folder);
    if (!directory.isEmpty() && !QFileInfo(directory).isDir())
        return ERROR_PATH_NOT_FOUND;
    return QProcess::startDetached(program, arguments, directory) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG Start(const std::string& fileText, const std::string& parameters, const std::string& folder)
{
    const QString file = QString::fromStdString(fileText);
    if (file.isEmpty())
        return ERROR_FILE_NOT_FOUND;
    if (IsWebAddress(file))
        return OpenWithDesktop(QUrl(file));
    const QFileInfo info(file);
    if (info.isFile() && info.isExecutable())
        return StartProgram(info.absoluteFilePath(), parameters, folder);
    if (info.exists())
        return OpenWithDesktop(QUrl::fromLocalFile(info.absoluteFilePath()));
    if (!file.contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(file);
        if (!found.isEmpty())
            return StartProgram(found, parameters, folder);
    }
    return ERROR_FILE_NOT_FOUND;
}

} // namespace

bool RunShellCommand(const std::string& file, const std::string& parameters, const std::string& folder)
{
    const LONG rc = Start(file, parameters, folder);
    if (rc == ERROR_SUCCESS)
        return true;
    SetLastError(static_cast<DWORD>(rc));
    // A web page that nothing opens: the desktop has no web browser to start.
    const std::string text = rc == kErrorNoAssociation && IsWebPage(QString::fromStdString(file))
                                 ? "No web browser could be started to open " + file + "."
                                 : ErrorText(rc);
    MessageBoxA(nullptr, text.c_str(), LoadConsoleString(kStrProductName).c_str(), MB_OK);
    return false;
}

} // namespace qv::console
