#pragma once
// CTrayMenu: the tray icon's two menus and their commands, and the configuration sheet while it
// is shown.
//
// The main menu (menu 225): "&Configure Quorvex", "&Open E-Mail App", "&Go to Web FAQs" (or
// "&Generic Test" where "EnableTestMenuItem" is set), "Check for Mail &Now", "E&xit", and
// "&Suspend Hook" where "EnableSockSuspendMenuItem" is set and the local POP3 server's event
// exists. The last-check menu (menu 226) holds one item that tells when mail was last checked.
// A chosen item arrives at the host window as WM_COMMAND, where the console's window procedure
// hands it to DoCommand first; the commands it does not handle (Check for Mail Now) go on to
// the host.
//
// The menus are made on first use, when the test-item flag "EnableTestMenuItem" is read, and
// released with ReleaseResources (the console's Shutdown), while the Qt application still exists.
// Everything runs on the UI thread.

#include "console/CServiceClient.h"
#include "console/ConfigurationHooks.h"
#include "platform/window/Window.h"

#include <QPoint>
#include <QSize>

#include <memory>

class QAction;
class QMenu;

namespace qv::console {

// Where a popup of size opens for the point (x, y): upwards with its left edge at x when
// x < 200; otherwise downwards with its right edge at x when y < 200; otherwise upwards with
// its right edge at x.
QPoint MenuTopLeft(int x, int y, QSize size);

} // namespace qv::console

class CTrayMenu {
public:
    CTrayMenu();
    ~CTrayMenu();
    CTrayMenu(const CTrayMenu&) = delete;
    CTrayMenu& operator=(const CTrayMenu&) = delete;

    // The module's one tray menu.
    static CTrayMenu& Instance();

    void ShowMainMenu(HWND window, int x, int y);
    // Shows nothing when "LastCheck" cannot be read.
    void ShowLastCheckMenu(HWND window, int x, int y);
    // Handles a menu command; false for a command it leaves to the host.
    bool DoCommand(WORD command);
    // True when a sheet is shown or raised.
    bool OpenConfiguration(bool connectionTest);
    void CloseConfiguration();
    // Ends a shown sheet as if Cancel had been pressed (it is destroyed once its run returns).
    void EndConfiguration();
    // True when the program was started (the shell has told the user when it could not be).
    bool StartMailProgram();

    // Releases the menus and the service object (Shutdown).
    void ReleaseResources();

    // The menus (null before the first show) and the item of a command (null when absent).
    QMenu* MainMenu() const { return m_mainMenu.get(); }
    QMenu* LastCheckMenu() const { return m_lastCheckMenu.get(); }
    QAction* Item(WORD command) const;
    bool HasSheet() const { return m_sheet != nullptr; }
    bool TestItemEnabled() const { return m_testItem; }

private:
    void OnConfigure();
    void OnExit();
    void OpenFaqPage();
    void RunGenericTest();
    void UpdateSuspendItem();
    void ToggleSuspendHook();
    void TrackMenu(QMenu* menu, HWND window, int x, int y);
    void MakeMenus();
    QMenu* MakeMenu();

    std::unique_ptr<QMenu> m_mainMenu;
    std::unique_ptr<QMenu> m_lastCheckMenu;
    QMenu* m_shown = nullptr;
    CServiceClient m_service;
    std::unique_ptr<qv::console::IConfigurationSheet> m_sheet;
    bool m_testItem = false;
    bool m_configuring = false;
    bool m_exiting = false;
    HWND m_trackWindow = nullptr;
};
