#pragma once
// Per-module string tables loaded by number, and message boxes.
//
// A module declares its table once, e.g. in its main source:
//   static const StringTableEntry kStrings[] = {{56, "Are you sure ...?"}, {57, "Please confirm"}};
//   HINSTANCE g_hInstance = RegisterStringTable("Quorvex", kStrings);
// and loads a text with LoadStringA(g_hInstance, 56, buffer, sizeof buffer).

#include "platform/wintypes.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

struct StringTableEntry {
    UINT id;
    const char* text;
};

// Registers the module's table (the entries must outlive the module) and returns the module's
// handle. Registering the same name again adds to that module's table.
HINSTANCE RegisterStringTable(const char* moduleName, std::span<const StringTableEntry> entries);
// The handle of a module registered by name; null when none.
HINSTANCE FindStringTableModule(const char* moduleName);

// Copies string id into buffer (at most size - 1 characters, always terminated) and returns
// its length; 0 (and an empty buffer) when the module has no such string.
int LoadStringA(HINSTANCE module, UINT id, char* buffer, int size);
inline int LoadString(HINSTANCE m, UINT id, char* b, int s) { return LoadStringA(m, id, b, s); }
// The same as a std::string ("" when missing).
std::string LoadStringText(HINSTANCE module, UINT id);

// Message box styles and answers.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a message box and returns the button pressed. Where the process has a display (a Qt
// application with a real screen), the box is shown on the UI thread, also when called from
// another thread. Without one, the caption and text go to the message-box log (see
// SetMessageBoxLogger) and the default button's answer is returned at once, so an unattended
// relay never waits for a click.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
inline int MessageBox(HWND o, const char* t, const char* c, UINT ty) { return MessageBoxA(o, t, c, ty); }

// The same with a time-out: a box nobody answers within timeoutMs closes itself with the
// default button's answer. INFINITE waits for the answer.
int MessageBoxTimeoutA(HWND owner, const char* text, const char* caption, UINT type, DWORD timeoutMs);

// The answer of the box's default button (MB_DEFBUTTONn of the button set).
int DefaultMessageBoxAnswer(UINT type);

namespace qv::resources {

// Where message boxes go when nobody can see them. Default: one line on standard error.
// The host points it at its log file.
using MessageBoxLogger = std::function<void(const std::string& caption, const std::string& text)>;
void SetMessageBoxLogger(MessageBoxLogger logger);

// Installed by the window layer when a display exists: shows the box (on any thread) and
// returns the answer. Returns nothing-installed when passed an empty function.
using MessageBoxPresenter =
    std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT type, DWORD timeoutMs)>;
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

} // namespace qv::resources

namespace qv::resources {

// Log lines at the Warning and Error levels can also go to standard error: the host turns this on
// while it starts, so that a relay that cannot start says why where it was started, and off once
// it runs. Process-wide (every module's log writer asks here).
void SetLogEchoToStderr(bool on);
bool LogEchoToStderr();
// Writes "Quorvex: <source>: <text>" as one line on standard error (WriteErrorLine) when the echo
// is on.
void EchoLogLine(const char* source, const char* text);

// Text as it is written where people read it (the log, standard error), where text from files
// and peers must not act on a terminal or forge a line: every control character is shown instead
// of sent, as an escape: "\t", "\n", "\r", "\x1b" (the other C0 controls and DEL) and "\u009b"
// (the C1 controls, U+0080 to U+009F, in UTF-8). At most maxBytes bytes, never half an escape.
[[nodiscard]] std::string ShowControlCharacters(std::string_view text,
                                                std::size_t maxBytes = std::string_view::npos);
// Writes text as one line on standard error: its line breaks become blanks (trailing ones go),
// every other control character is shown (ShowControlCharacters), and a line break ends it.
// Every line that the relay's programs write there of text that is not their own goes through
// here.
void WriteErrorLine(std::string_view text);

} // namespace qv::resources
