#pragma once
// Windows without pixels: window classes, window procedures, posted and sent messages, timers,
// subclassing and a message loop, all carried by the Qt event loop of the thread that created
// the window. A window is a message target; nothing is drawn for it.
//
// A window created with both a class name and a title is also published for other processes
// of the same user: FindWindowA in another process finds it, and PostMessageA / SendMessageA
// on what it returns deliver the message (integers only: wParam and lParam are passed as
// numbers) to the window in its own process. Publishing goes through a local socket in the
// runtime folder: $QUORVEX_RUNTIME_DIR, else $XDG_RUNTIME_DIR/quorvex, else a place where no other
// account can make the name first (created with mode 0700): /run/quorvex for root,
// /run/user/<uid>/quorvex when that folder of the user's exists, else .quorvex-run in the user's
// home folder (RuntimeFolder.h). A folder that is not this user's own (another user made the
// name first, or it is a symbolic link) is never used: windows are then neither
// published nor found (qv::window::UsableRuntimeFolder says why). Only one window per class and
// title is published at a time: when another process already has it, CreateWindowExA still
// creates the window but sets the last error to ERROR_ALREADY_EXISTS. Messages whose lParam is a
// pointer in the receiving process (WM_CREATE, WM_TIMER) are not accepted from other processes.
//
// DestroyWindow, SetTimer and KillTimer called on another thread than the window's run on the
// window's thread while the caller waits, as SendMessageA does. A thread that waits in
// SendMessageA meanwhile handles the messages other threads send to its own windows.
//
// A Qt application object must exist on the thread that creates windows and runs the loop
// (QCoreApplication, or QApplication where there is a user interface); when none exists, the
// first window creates a QCoreApplication.

#include "platform/wintypes.h"

#include <string>

// Error numbers of this layer beyond those in wintypes.h.
constexpr LONG ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr LONG ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr LONG ERROR_INVALID_INDEX = 1413;

using ATOM = WORD;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct WNDCLASSA {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    void* hIcon = nullptr;
    void* hCursor = nullptr;
    void* hbrBackground = nullptr;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
};

struct CREATESTRUCTA {
    void* lpCreateParams;
    HINSTANCE hInstance;
    void* hMenu;
    HWND hwndParent;
    int cy, cx, y, x;
    LONG style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Styles (kept, not acted on).
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000u;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080u;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_USERDATA = -21;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

inline WORD LOWORD(WPARAM v) { return static_cast<WORD>(v & 0xFFFF); }
inline WORD HIWORD(WPARAM v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }

// Registers a class for this process; 0 (ERROR_CLASS_ALREADY_EXISTS) when the name is taken.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
inline ATOM RegisterClass(const WNDCLASSA* c) { return RegisterClassA(c); }
BOOL UnregisterClassA(const char* className, HINSTANCE instance);

// Creates the window on the calling thread and sends it WM_CREATE (lParam: CREATESTRUCTA*).
// A WM_CREATE result of -1 destroys it again (WM_DESTROY is sent) and returns null.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                     int x, int y, int width, int height, HWND parent, void* menu,
                     HINSTANCE instance, void* param);
// Sends WM_DESTROY and WM_NCDESTROY, stops its timers and withdraws its publication.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);

// WM_CLOSE: DestroyWindow. Everything else: 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT DefWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT CallWindowProc(WNDPROC p, HWND w, UINT m, WPARAM wp, LPARAM lp) { return CallWindowProcA(p, w, m, wp, lp); }

// Queues the message for the window's thread; messages to one window arrive in the order
// posted. Any thread may post. FALSE when the window does not exist.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
inline BOOL PostMessage(HWND w, UINT m, WPARAM wp, LPARAM lp) { return PostMessageA(w, m, wp, lp); }
// Calls the window procedure and returns its result: directly on the window's own thread,
// otherwise on that thread while the caller waits.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessage(HWND w, UINT m, WPARAM wp, LPARAM lp) { return SendMessageA(w, m, wp, lp); }

// Ends the calling thread's message loop with exitCode, once the messages already posted
// have been handled.
void PostQuitMessage(int exitCode);
// Runs the calling thread's message loop until PostQuitMessage; returns its exit code.
int RunMessageLoop();

// Sends WM_TIMER (wParam: id, lParam: procedure) to the window every elapse milliseconds, or
// calls procedure when one is given. Setting an existing id restarts it. Returns id (non-zero).
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

// GWLP_WNDPROC replaces the window procedure (subclassing) and returns the previous one;
// GWLP_USERDATA is a free word for the window's owner.
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND window, int index);
inline LONG_PTR SetWindowLongPtr(HWND w, int i, LONG_PTR v) { return SetWindowLongPtrA(w, i, v); }
inline LONG_PTR GetWindowLongPtr(HWND w, int i) { return GetWindowLongPtrA(w, i); }

// Finds a window by class and title (either may be null to match any) in this process, then
// among the windows other processes of this user have published. A window of another process
// is returned as a stand-in handle that accepts PostMessageA, SendMessageA and IsWindow.
HWND FindWindowA(const char* className, const char* windowName);
inline HWND FindWindow(const char* c, const char* n) { return FindWindowA(c, n); }

namespace qv::window {

// On SIGTERM, SIGINT or SIGHUP, posts message (with wParam, lParam) to window on its own
// thread instead of ending the process. Replaces an earlier request.
void PostMessageOnTerminationSignal(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The runtime folder (above), made when missing: true when it is a folder of this user's own,
// closed to everybody else. *folder is its path either way; *why, on false, says what is wrong
// with it (a symbolic link, not a folder, another user's, or it cannot be made or closed).
bool UsableRuntimeFolder(std::string* folder, std::string* why);

// What chose the runtime folder: $QUORVEX_RUNTIME_DIR, $XDG_RUNTIME_DIR, or neither.
enum class RuntimeFolderOrigin { Named, Xdg, Default };
RuntimeFolderOrigin WhereRuntimeFolderComesFrom();

// True when the process has a display that dialogs can be shown on (a QApplication on a
// platform other than "offscreen" and "minimal").
bool HasDisplay();

// Gives Qt the runtime folder that every Qt application asks for when it starts (and, without
// one, names on standard error): where $XDG_RUNTIME_DIR is unset or empty, it becomes the runtime
// folder of the windows above, which $QUORVEX_RUNTIME_DIR then names so that the windows stay
// where they are. Programs this process starts inherit both. Call it before the Qt application
// object is made.
void ProvideQtRuntimeFolder();

// Removes from the runtime folder what windows that no process publishes now left there (the
// lock file each keeps, and the socket of a process that ended abruptly), and the folder itself
// when that empties it and $QUORVEX_RUNTIME_DIR does not name it. For the uninstall, once no
// relay runs.
void RemoveUnusedPublications();

} // namespace qv::window
