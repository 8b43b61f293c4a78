// qvctl: asks the running relay of this user to check mail now or to close, or tells whether it
// runs. "qvctl --help" says what each command does; the exit statuses are below.

#include "host/HostWindow.h"
#include "mailstore/CLogFile.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

// Exit statuses.
constexpr int kDone = 0;
constexpr int kNotRunning = 1;  // no relay runs
constexpr int kUsage = 2;
constexpr int kCheckFailed = 3; // checkmail --wait: the check did not get all mail
constexpr int kRelayEnded = 4;  // checkmail --wait: the relay ended (closed, or stopped) before the check did

// How often a waiting qvctl asks the relay how the check goes.
constexpr std::chrono::milliseconds kPollInterval{200};

constexpr const char* kUsageLine = "usage: qvctl checkmail [--wait] | close | running | --help\n";

constexpr const char* kHelp =
    "qvctl: controls the Quorvex relay of this user (the same user, QUORVEX_RUNTIME_DIR and\n"
    "XDG_RUNTIME_DIR as the relay).\n"
    "\n"
    "  qvctl checkmail          makes the relay check mail now, unless a check is under way, and\n"
    "                           returns at once (0: the relay got the request).\n"
    "  qvctl checkmail --wait   makes the relay check mail and waits until the check has ended\n"
    "                           and the local POP3 server offers the mail it stored (so that a mail\n"
    "                           program started then collects it):\n"
    "                           0 when every enabled account was checked without an error, 3 when\n"
    "                           an account failed or is switched off for its failures, a message\n"
    "                           stays on its server for want of disk space, or the check itself\n"
    "                           failed or was cancelled (qvctl names the accounts; \"Quorvex\n"
    "                           log.txt\" in the installation folder says more), 4 when the relay\n"
    "                           ended before the check did (qvctl close, a termination signal, a\n"
    "                           crash). A check under way is waited for first, then a new one is\n"
    "                           made.\n"
    "  qvctl close              shuts the relay down without asking (as a termination signal).\n"
    "  qvctl running            says whether the relay runs: 0 when it does, 1 when not.\n"
    "  qvctl --help             this text.\n"
    "\n"
    "Exit status: 0 done, 1 no relay runs, 2 usage error, 3 the check of checkmail --wait did not\n"
    "get all mail, 4 the relay ended before the check of checkmail --wait did.\n";

int Usage()
{
    std::fputs(kUsageLine, stderr);
    std::fputs("(qvctl --help says more)\n", stderr);
    return kUsage;
}

bool IsHelp(const char* word)
{
    return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0 || std::strcmp(word, "help") == 0;
}

// Transaction numbers wrap at 28 bits: a is at or past b when it is less than half the range ahead.
bool AtOrPast(std::uint32_t a, std::uint32_t b)
{
    return ((a - b) & qv::host::kCheckCountMask) < (qv::host::kCheckCountMask / 2);
}

// Where the relay's log is.
std::string LogPath()
{
    return CLogFile().GetPath();
}

// What the last check to end did not get done, as the relay wrote it ("" when it cannot be read),
// with its control characters shown: it holds servers' replies, and goes to standard error.
std::string LastCheckFailure()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Services", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return {};
    std::string text(4096, '\0');
    DWORD size = static_cast<DWORD>(text.size() - 1);
    DWORD type = REG_NONE;
    const LONG rc = RegQueryValueExA(key, "LastCheckFailure", nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return {};
    text.resize(std::strlen(text.c_str()));
    return qv::resources::ShowControlCharacters(text);
}

// Why qvctl looked where it did, after the folder's path: a relay started with another user or
// other variables publishes itself elsewhere.
std::string LookedWhy()
{
    std::string why;
    switch (qv::window::WhereRuntimeFolderComesFrom()) {
    case qv::window::RuntimeFolderOrigin::Named:
        why = "the runtime folder that QUORVEX_RUNTIME_DIR names";
        break;
    case qv::window::RuntimeFolderOrigin::Xdg:
        why = "the runtime folder in XDG_RUNTIME_DIR (QUORVEX_RUNTIME_DIR is not set)";
        break;
    case qv::window::RuntimeFolderOrigin::Default:
        why = "the runtime folder of user " + std::to_string(geteuid()) +
              " when neither QUORVEX_RUNTIME_DIR nor XDG_RUNTIME_DIR is set";
        break;
    }
    return why + "; a relay started by another user or with other values of these is not seen";
}

// Asks for a check and waits for the end of a check that this request started.
int CheckMailAndWait(HWND relay)
{
    using qv::host::CheckState;
    bool started = false;
    std::uint32_t ours = 0;
    for (;;) {
        CheckState state;
        const WPARAM ask = started ? qv::host::kCheckStateQuery : qv::host::kCheckStateRequest;
        const LRESULT answer = SendMessageA(relay, qv::host::kMsgCheckState, ask, 0);
        if (!IsWindow(relay)) {
            std::fprintf(stderr, "qvctl: Quorvex ended before the check did (see \"%s\")\n", LogPath().c_str());
            return kRelayEnded;
        }
        if (qv::host::UnpackCheckState(answer, &state)) {
            if (!started && state.startedNow) {
                started = true;
                ours = state.claimed;
            }
            if (started && AtOrPast(state.ended, ours)) {
                if (state.lastFailed && state.lastStopped) {
                    std::fprintf(stderr, "qvctl: Quorvex was closed before the check ended (see \"%s\")\n",
                                 LogPath().c_str());
                    return kRelayEnded;
                }
                if (state.lastFailed) {
                    const std::string failure = LastCheckFailure();
                    std::fprintf(stderr, "qvctl: the mail check did not get all mail%s%s\nqvctl: the log says more: %s\n",
                                 failure.empty() ? "" : ": ", failure.c_str(), LogPath().c_str());
                    return kCheckFailed;
                }
                return kDone;
            }
            // Not started: a check was under way; it is waited for and then asked for again.
        }
        // No state: the relay is still starting (its set-up wizard may be open).
        std::this_thread::sleep_for(kPollInterval);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
        return Usage();
    const char* command = argv[1];
    if (IsHelp(command)) {
        std::fputs(kHelp, stdout);
        return argc == 2 ? kDone : kUsage;
    }
    bool wait = false;
    if (argc == 3) {
        if (std::strcmp(command, "checkmail") != 0 || std::strcmp(argv[2], "--wait") != 0)
            return Usage();
        wait = true;
    }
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
        FILE* out = message != 0 ? stderr : stdout;
        std::fprintf(out, "qvctl: Quorvex is not running\n");
        std::string folder, why;
        const bool usable = qv::window::UsableRuntimeFolder(&folder, &why);
        std::fprintf(out, "qvctl: looked for it in %s, %s\n", folder.c_str(), LookedWhy().c_str());
        if (!usable)
            std::fprintf(stderr, "qvctl: the runtime folder %s cannot be used (%s): no relay can run there\n",
                         folder.c_str(), why.c_str());
        return kNotRunning;
    }
    if (message == 0) {
        std::printf("qvctl: Quorvex is running\n");
        return kDone;
    }
    if (wait)
        return CheckMailAndWait(relay);
    if (!PostMessageA(relay, message, wParam, 0)) {
        std::fprintf(stderr, "qvctl: the request did not reach Quorvex\n");
        return kNotRunning;
    }
    return kDone;
}
