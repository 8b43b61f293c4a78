// The Qt application object that fonts and PDF output need.
#include "platform/print/Print_private.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <mutex>

namespace qv::print::detail {

namespace {

bool HasDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

} // namespace

bool EnsureGuiApplication()
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (QCoreApplication* app = QCoreApplication::instance())
        return qobject_cast<QGuiApplication*>(app) != nullptr;
    // Printing needs no window: without a display the offscreen platform serves (its fonts are
    // the same fontconfig fonts).
    if (!HasDisplay() && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt keeps argc and argv for the application's life, which is the process's.
    static int argc = 1;
    static char name[] = "quorvex";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return app != nullptr;
}

} // namespace qv::print::detail
