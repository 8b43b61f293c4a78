#include "console/sheet/SheetHelp.h"

#include "console/sheet/SheetStrings.h"
#include "console/sheet/HostProgram.h"
#include "platform/resources/Resources.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QWidget>

namespace qv::console {

namespace {

QString g_testFolder;
std::function<bool(const QUrl&)> g_testBrowser;

bool OpenPage(const QString& fileName)
{
    const QFileInfo page(HelpFolder() + "/" + fileName);
    if (!page.isFile())
        return false;
    const QUrl url = QUrl::fromLocalFile(page.absoluteFilePath());
    return g_testBrowser ? g_testBrowser(url) : QDesktopServices::openUrl(url);
}

bool OpenOrSayNotAvailable(const QString& fileName)
{
    if (OpenPage(fileName))
        return true;
    MessageBoxA(nullptr, kHelpNotAvailable, SheetText(kStrSheetProductName).c_str(), MB_OK | MB_ICONINFORMATION);
    return false;
}

} // namespace

QString HelpFolder()
{
    if (!g_testFolder.isEmpty())
        return g_testFolder;
    // The help belongs to the program that loaded the console, not to the console's library.
    return QString::fromStdString(HostProgramFolder()) + "/" + SheetQText(kStrHelpFileName);
}

bool ShowHelpContext(int context, QWidget*)
{
    return OpenOrSayNotAvailable(QString::number(context) + ".html");
}

bool ShowHelpPopup(int context, QWidget* owner)
{
    return ShowHelpContext(context, owner);
}

bool ShowHelpContents(QWidget*)
{
    return OpenOrSayNotAvailable("index.html");
}

void SetHelpFolderForTesting(const QString& folder)
{
    g_testFolder = folder;
}

void SetHelpBrowserForTesting(std::function<bool(const QUrl&)> browser)
{
    g_testBrowser = std::move(browser);
}

void CHelpAreas::Add(QWidget* area, int context)
{
    m_areas.emplace_back(area, context);
    area->installEventFilter(this);
    // A list or text box receives its clicks in its scrolled view.
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(area))
        scroll->viewport()->installEventFilter(this);
}

int CHelpAreas::ContextAt(const QPoint& globalPos) const
{
    for (const auto& [area, context] : m_areas) {
        if (area->isVisible() && area->rect().contains(area->mapFromGlobal(globalPos)))
            return context;
    }
    return 0;
}

bool CHelpAreas::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu)
        return QObject::eventFilter(watched, event);
    const int context = ContextAt(static_cast<QContextMenuEvent*>(event)->globalPos());
    if (context == 0)
        return false;
    ShowHelpPopup(context);
    return true;
}

} // namespace qv::console
