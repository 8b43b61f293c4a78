#include "platform/window/Application.h"

#include "platform/window/Window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QString>

#include <cstdlib>
#include <mutex>

namespace qv::window::detail {

void EnsureApplication()
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (QCoreApplication::instance())
        return;
    // A full application object, so that message boxes, fonts and printing work in the same
    // process later; without a display it runs on the offscreen platform.
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x && *x) && !(wayland && *wayland))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qv::window::ProvideQtRuntimeFolder();
    // Qt keeps argc and argv for the application's life.
    static int argc = 1;
    static char name[] = "quorvex";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

} // namespace qv::window::detail

namespace qv::window {

bool HasDisplay()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace qv::window
