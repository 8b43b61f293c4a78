#pragma once
// A desktop for the tests of what the user sees: an X server without a screen (Xvfb), a window
// manager on it (openbox), and the questions a test asks the X server about the windows shown
// there (which are shown, which one is active, which window a dialog belongs to).

#include <string>
#include <vector>

#include <sys/types.h>

struct _XDisplay; // Xlib's Display

namespace qv::test {

class XvfbDisplay {
public:
    XvfbDisplay() = default;
    // Stops the server.
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Starts Xvfb on a free display with a screen of that size ("WIDTHxHEIGHT") and waits until it
    // takes clients; false with *why when it cannot (Xvfb missing).
    bool Start(std::string* why, const std::string& screen = "1280x900");
    // ":N", for DISPLAY.
    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

// The openbox window manager on a display, with its default settings.
class OpenboxSession {
public:
    OpenboxSession() = default;
    // Stops the window manager.
    ~OpenboxSession();
    OpenboxSession(const OpenboxSession&) = delete;
    OpenboxSession& operator=(const OpenboxSession&) = delete;

    // Starts openbox on the display and waits until it manages windows; false with *why when
    // it cannot (openbox missing).
    bool Start(const std::string& display, std::string* why);

private:
    pid_t m_pid = -1;
};

// What the X server says about the windows of a display, through a connection of its own.
// Window ids are X window ids, as QWidget::winId() gives them for a Qt window on that display.
class X11Windows {
public:
    using Id = unsigned long;

    explicit X11Windows(const std::string& display);
    ~X11Windows();
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;

    bool Connected() const { return m_display != nullptr; }
    // Every window of the display that is shown (viewable), at any depth (a window manager puts
    // the programs' windows into frames of its own).
    std::vector<Id> Shown();
    // The window's title (_NET_WM_NAME, else WM_NAME).
    std::string Title(Id window);
    // The window's _NET_WM_WINDOW_TYPE includes the type (e.g. "_NET_WM_WINDOW_TYPE_SPLASH").
    bool HasType(Id window, const char* type);
    // The window the window manager made active (_NET_ACTIVE_WINDOW); 0 without one.
    Id ActiveWindow();
    // The window a dialog belongs to (WM_TRANSIENT_FOR); 0 without one.
    Id TransientFor(Id window);
    // The managed windows from bottom to top (_NET_CLIENT_LIST_STACKING); empty without a
    // window manager.
    std::vector<Id> Stacking();
    // A window manager runs (_NET_SUPPORTING_WM_CHECK names a window).
    bool WindowManagerRuns();

private:
    std::vector<Id> WindowList(Id window, const char* property);
    void Walk(Id window, std::vector<Id>* shown);

    ::_XDisplay* m_display = nullptr;
};

} // namespace qv::test
