#include "platform/testsupport/DesktopPeers.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qv::test {

namespace {

// Starts a program with its output thrown away (it inherits the descriptors that are not marked
// close-on-exec); the process id, or -1.
pid_t Spawn(const char* const* argv, char* const* environment)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environment);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// A window that went between two questions is no failure of the test.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

void Stop(pid_t* pid)
{
    if (*pid <= 0)
        return;
    kill(*pid, SIGTERM);
    waitpid(*pid, nullptr, 0);
    *pid = -1;
}

} // namespace

// ---- Xvfb ----

XvfbDisplay::~XvfbDisplay()
{
    Stop(&m_pid);
}

bool XvfbDisplay::Start(std::string* why, const std::string& screen)
{
    int ready[2];
    if (pipe(ready) != 0) {
        *why = "no pipe";
        return false;
    }
    fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    // Xvfb picks a free display itself and writes its number to the descriptor once it takes
    // clients.
    const std::string fd = std::to_string(ready[1]);
    const std::string depth = screen + "x24";
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", depth.c_str(), "-nolisten", "tcp", nullptr};
    m_pid = Spawn(argv, environ);
    close(ready[1]);
    if (m_pid < 0) {
        close(ready[0]);
        *why = "Xvfb cannot be started (package xvfb)";
        return false;
    }
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 20'000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (number.empty()) {
        *why = "Xvfb did not start";
        return false;
    }
    m_name = ":" + number;
    return true;
}

// ---- openbox ----

OpenboxSession::~OpenboxSession()
{
    Stop(&m_pid);
}

bool OpenboxSession::Start(const std::string& display, std::string* why)
{
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v) {
        if (std::string(*v).rfind("DISPLAY=", 0) != 0)
            variables.emplace_back(*v);
    }
    variables.push_back("DISPLAY=" + display);
    std::vector<char*> environment;
    for (std::string& v : variables)
        environment.push_back(v.data());
    environment.push_back(nullptr);
    const char* argv[] = {"openbox", "--sm-disable", nullptr};
    m_pid = Spawn(argv, environment.data());
    if (m_pid < 0) {
        *why = "openbox cannot be started (package openbox)";
        return false;
    }
    X11Windows windows(display);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!windows.WindowManagerRuns()) {
        if (std::chrono::steady_clock::now() > deadline || waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            *why = "openbox did not start";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// ---- The X server's view ----

X11Windows::X11Windows(const std::string& display) : m_display(XOpenDisplay(display.c_str()))
{
    XSetErrorHandler(IgnoreError);
}

X11Windows::~X11Windows()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void X11Windows::Walk(Id window, std::vector<Id>* shown)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_display, window, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        shown->push_back(children[i]);
        Walk(children[i], shown);
    }
    if (children)
        XFree(children);
}

std::vector<X11Windows::Id> X11Windows::Shown()
{
    std::vector<Id> shown;
    if (m_display)
        Walk(DefaultRootWindow(m_display), &shown);
    return shown;
}

std::string X11Windows::Title(Id window)
{
    if (!m_display)
        return {};
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    const Atom netName = XInternAtom(m_display, "_NET_WM_NAME", False);
    if (XGetWindowProperty(m_display, window, netName, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 8)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    if (!title.empty())
        return title;
    char* name = nullptr;
    if (XFetchName(m_display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

std::vector<X11Windows::Id> X11Windows::WindowList(Id window, const char* property)
{
    std::vector<Id> ids;
    if (!m_display)
        return ids;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, property, False), 0, 4096, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        ids.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return ids;
}

bool X11Windows::HasType(Id window, const char* type)
{
    if (!m_display)
        return false;
    const Atom wanted = XInternAtom(m_display, type, False);
    for (Id atom : WindowList(window, "_NET_WM_WINDOW_TYPE")) {
        if (atom == wanted)
            return true;
    }
    return false;
}

X11Windows::Id X11Windows::ActiveWindow()
{
    if (!m_display)
        return 0;
    const std::vector<Id> active = WindowList(DefaultRootWindow(m_display), "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active.front();
}

X11Windows::Id X11Windows::TransientFor(Id window)
{
    Window owner = 0;
    if (!m_display || !XGetTransientForHint(m_display, window, &owner))
        return 0;
    return owner;
}

std::vector<X11Windows::Id> X11Windows::Stacking()
{
    return m_display ? WindowList(DefaultRootWindow(m_display), "_NET_CLIENT_LIST_STACKING") : std::vector<Id>{};
}

bool X11Windows::WindowManagerRuns()
{
    return m_display && !WindowList(DefaultRootWindow(m_display), "_NET_SUPPORTING_WM_CHECK").empty();
}

} // namespace qv::test
