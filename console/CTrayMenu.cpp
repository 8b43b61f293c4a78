// The tray menus: building, greying and tracking them.

#include "console/CTrayMenu.h"

#include "console/ConsoleHost.h"
#include "console/ConsoleMessages.h"
#include "console/ConsoleSettings.h"
#include "console/ConsoleStrings.h"
#include "console/RegistryAccess.h"
#include "interfaces/IUtility.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <cstdio>

using namespace qv::console;

namespace {

// The texts of "LastCheck" and of the last-check item hold at most 259 characters.
constexpr DWORD kLastCheckSize = 260;

QAction* AddItem(QMenu* menu, WORD command, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setData(command);
    return action;
}

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

namespace qv::console {

QPoint MenuTopLeft(int x, int y, QSize size)
{
    if (x < 200)
        return {x, y - size.height()};
    if (y < 200)
        return {x - size.width(), y};
    return {x - size.width(), y - size.height()};
}

} // namespace qv::console

CTrayMenu::CTrayMenu() = default;

CTrayMenu::~CTrayMenu() = default;

CTrayMenu& CTrayMenu::Instance()
{
    static CTrayMenu menu;
    return menu;
}

QMenu* CTrayMenu::MakeMenu()
{
    auto* menu = new QMenu;
    // The chosen command goes to the window the popup was tracked for, as WM_COMMAND.
    QObject::connect(menu, &QMenu::triggered, [this](QAction* action) {
        if (m_trackWindow)
            PostMessageA(m_trackWindow, WM_COMMAND, action->data().toUInt(), 0);
    });
    QObject::connect(menu, &QMenu::aboutToHide, [this, menu] {
        if (m_shown == menu)
            m_shown = nullptr;
        if (m_trackWindow)
            SendMessageA(m_trackWindow, WM_KILLFOCUS, 0, 0);
    });
    return menu;
}

void CTrayMenu::MakeMenus()
{
    if (m_mainMenu)
        return;
    m_testItem = ReadDwordFlag(kProductKey, "EnableTestMenuItem") != 0;
    m_mainMenu.reset(MakeMenu());
    AddItem(m_mainMenu.get(), kCmdConfigure, Text(LoadConsoleString(kStrConfigureItem)));
    AddItem(m_mainMenu.get(), kCmdOpenMailApp, QStringLiteral("&Open E-Mail App"));
    AddItem(m_mainMenu.get(), kCmdFaqOrTest,
            m_testItem ? Text(LoadConsoleString(kStrGenericTestItem)) : QStringLiteral("&Go to Web FAQs"));
    m_mainMenu->addSeparator();
    AddItem(m_mainMenu.get(), kCmdCheckMailNow, QStringLiteral("Check for Mail &Now"));
    m_mainMenu->addSeparator();
    AddItem(m_mainMenu.get(), kCmdExit, QStringLiteral("E&xit"));

    m_lastCheckMenu.reset(MakeMenu());
    AddItem(m_lastCheckMenu.get(), kCmdLastCheck, QStringLiteral("Unknown"));
}

QAction* CTrayMenu::Item(WORD command) const
{
    for (QMenu* menu : {m_mainMenu.get(), m_lastCheckMenu.get()}) {
        if (!menu)
            continue;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->data().toUInt() == command)
                return action;
        }
    }
    return nullptr;
}

void CTrayMenu::ShowMainMenu(HWND window, int x, int y)
{
    MakeMenus();
    QAction* configure = Item(kCmdConfigure);
    QAction* mailApp = Item(kCmdOpenMailApp);
    m_mainMenu->setDefaultAction(configure);
    MailProgram program;
    const bool haveProgram = GetMailProgram(&program);
    mailApp->setEnabled(haveProgram);
    IUtility* host = Host();
    if (haveProgram && host && host->GetUnreadCount() > 0)
        m_mainMenu->setDefaultAction(mailApp);
    Item(kCmdExit)->setEnabled(!m_configuring && !m_exiting && !m_service.IsTransactionRunning());
    configure->setEnabled(!m_configuring);
    if (ReadDwordFlag(kSocketHookKey, "EnableSockSuspendMenuItem") != 0)
        UpdateSuspendItem();
    TrackMenu(m_mainMenu.get(), window, x, y);
}

void CTrayMenu::ShowLastCheckMenu(HWND window, int x, int y)
{
    MakeMenus();
    char lastCheck[kLastCheckSize] = {};
    try {
        RegReadString(HKEY_LOCAL_MACHINE, kServicesKey, "LastCheck", lastCheck, sizeof lastCheck, false);
    } catch (const CRegistryException&) {
        return; // never checked: no menu
    }
    char text[kLastCheckSize];
    std::snprintf(text, sizeof text, LoadConsoleString(kStrLastChecked).c_str(), lastCheck);
    Item(kCmdLastCheck)->setText(QString::fromStdString(text));
    TrackMenu(m_lastCheckMenu.get(), window, x, y);
}

void CTrayMenu::TrackMenu(QMenu* menu, HWND window, int x, int y)
{
    m_trackWindow = window;
    if (m_shown && m_shown != menu)
        m_shown->hide();
    m_shown = menu;
    menu->popup(MenuTopLeft(x, y, menu->sizeHint()));
}

void CTrayMenu::ReleaseResources()
{
    m_shown = nullptr;
    m_trackWindow = nullptr;
    m_mainMenu.reset();
    m_lastCheckMenu.reset();
    m_service.Release();
}
