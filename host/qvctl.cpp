// qvctl: asks the running relay of this user to check mail now or to close.
//
//   qvctl checkmail   the relay starts a mail transaction (unless one runs)
//   qvctl close       the relay shuts down without asking
//   qvctl running     exit status 0 when the relay runs, 1 when it does not
//
// Exit status: 0 when the request was delivered, 1 when no relay runs, 2 for a usage error.

#include "host/HostWindow.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <cstring>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: qvctl checkmail|close|running\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return Usage();
    const char* command = argv[1];
    UINT message = 0;
    WPARAM wParam = 0;
    if (std::strcmp(command, "checkmail") == 0) {
        message = WM_COMMAND;
        wParam = qv::host::kCmdCheckMailNow;
    } else if (std::strcmp(command, "close") == 0) {
        message = WM_CLOSE;
        wParam = qv::host::kCloseWithoutAsking;
    } else if (std::strcmp(command, "running") != 0) {
        return Usage();
    }
    HWND relay = FindWindowA(qv::host::kWindowClass, qv::host::kWindowTitle);
    if (!relay) {
        if (message != 0)
            std::fprintf(stderr, "qvctl: Quorvex is not running\n");
        return 1;
    }
    if (message != 0 && !PostMessageA(relay, message, wParam, 0)) {
        std::fprintf(stderr, "qvctl: the request did not reach Quorvex\n");
        return 1;
    }
    return 0;
}
