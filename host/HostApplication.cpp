#include "host/HostApplication.h"

#include "host/HostWindow.h"
#include "platform/window/Window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QEvent>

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
    qv::window::ProvideQtRuntimeFolder();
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

namespace {

// The session manager first asks to save (commitDataRequest), and the user may still cancel the
// logout then; only when the session really ends does Qt send the application a quit event.
// That quit would leave the message loop with nothing shut down: it becomes the close without
// asking, which ends the loop once everything is stopped in order.
class SessionEndFilter final : public QObject {
public:
    SessionEndFilter(HWND window, QObject* parent) : QObject(parent), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit)
            return false;
        if (!m_closing) {
            m_closing = true;
            PostMessageA(m_window, WM_CLOSE, kCloseWithoutAsking, 0);
        }
        return true;
    }

private:
    HWND m_window;
    bool m_closing = false;
};

} // namespace

void WatchSessionEnd(HWND window)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    app->installEventFilter(new SessionEndFilter(window, app));
}

} // namespace qv::host
