#include "host/HostApplication.h"

#include "host/HostWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSessionManager>

#include <cstdio>
#include <cstdlib>

namespace qv::host {

namespace {

bool DisplayNamed()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

} // namespace

std::unique_ptr<QApplication> MakeHostApplication(const char* programName)
{
    if (!DisplayNamed())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt keeps argc and argv for the application's life.
    static int argc = 1;
    static char name[256];
    std::snprintf(name, sizeof name, "%s", programName ? programName : "Quorvex");
    static char* argv[] = {name, nullptr};
    auto app = std::make_unique<QApplication>(argc, argv);
    // The splash picture is the only window; hiding it must not end the program.
    app->setQuitOnLastWindowClosed(false);
    return app;
}

void WatchSessionEnd(HWND window)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    QObject::connect(app, &QGuiApplication::commitDataRequest, app, [window](QSessionManager&) {
        PostMessageA(window, WM_CLOSE, kCloseWithoutAsking, 0);
    });
}

} // namespace qv::host
