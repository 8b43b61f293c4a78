// The other process in the cross-process tests.
//   post <class> <title> <message> <wParam> <lParam>   FindWindowA + PostMessageA
//   send <class> <title> <message> <wParam> <lParam>   FindWindowA + SendMessageA, prints "result=N"
//   create <class> <title>                              prints "error=N" (last error after creation)
//   serve <class> <title>                               a window until WM_CLOSE (see PeerProc)
// Exit status: 0 done, 2 window not found, 3 message not delivered, 1 other failure.

#include "platform/window/Window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr UINT kMultiply = WM_USER + 1;  // returns wParam * lParam
constexpr UINT kPrint = WM_USER + 2;     // prints "posted=wParam"

WPARAM g_closeParam = 0;

LRESULT PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kMultiply:
        return static_cast<LRESULT>(wParam) * lParam;
    case kPrint:
        std::printf("posted=%lu\n", static_cast<unsigned long>(wParam));
        std::fflush(stdout);
        return 0;
    case WM_CLOSE:
        g_closeParam = wParam;
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(g_closeParam == 0x1234 ? 0 : 4);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND Create(const char* className, const char* title)
{
    WNDCLASSA windowClass;
    windowClass.lpfnWndProc = PeerProc;
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
    return CreateWindowExA(0, className, title, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

long long Number(const char* text)
{
    return std::strtoll(text, nullptr, 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 1;
    const std::string command = argv[1];
    const char* className = argv[2];
    const char* title = argv[3];
    if (command == "create") {
        HWND window = Create(className, title);
        std::printf("error=%u\n", static_cast<unsigned>(GetLastError()));
        return window ? 0 : 1;
    }
    if (command == "serve")
        return Create(className, title) ? RunMessageLoop() : 1;
    if (argc < 7)
        return 1;
    HWND window = FindWindowA(className, title);
    if (!window)
        return 2;
    auto message = static_cast<UINT>(Number(argv[4]));
    auto wParam = static_cast<WPARAM>(Number(argv[5]));
    auto lParam = static_cast<LPARAM>(Number(argv[6]));
    if (command == "post")
        return PostMessageA(window, message, wParam, lParam) ? 0 : 3;
    if (command == "send") {
        std::printf("result=%lld\n", static_cast<long long>(SendMessageA(window, message, wParam, lParam)));
        return 0;
    }
    return 1;
}
