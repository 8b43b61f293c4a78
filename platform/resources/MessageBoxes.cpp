// Message boxes: shown by the window layer's presenter where a display exists, otherwise
// logged and answered with the default button at once.

#include "platform/resources/Resources.h"

#include <mutex>

namespace {

struct MessageBoxState {
    std::mutex mutex;
    qv::resources::MessageBoxLogger logger;       // empty: the default line on stderr
    qv::resources::MessageBoxPresenter presenter; // empty: nobody can see a box
};

MessageBoxState& State()
{
    static MessageBoxState* state = new MessageBoxState;
    return *state;
}

void LogToStderr(const std::string& caption, const std::string& text)
{
    qv::resources::WriteErrorLine("Quorvex message box [" + caption + "]: " + text);
}

// The buttons of each MB_ button set, in order.
struct ButtonSet {
    int buttons[3];
    int count;
};
constexpr ButtonSet kButtonSets[] = {
    {{IDOK}, 1},                          // MB_OK
    {{IDOK, IDCANCEL}, 2},                // MB_OKCANCEL
    {{IDABORT, IDRETRY, IDIGNORE}, 3},    // MB_ABORTRETRYIGNORE
    {{IDYES, IDNO, IDCANCEL}, 3},         // MB_YESNOCANCEL
    {{IDYES, IDNO}, 2},                   // MB_YESNO
    {{IDRETRY, IDCANCEL}, 2},             // MB_RETRYCANCEL
};
constexpr UINT kTypeMask = 0xF;
constexpr UINT kDefButtonMask = 0xF00;

} // namespace

int DefaultMessageBoxAnswer(UINT type)
{
    UINT set = type & kTypeMask;
    const ButtonSet& buttons = set < std::size(kButtonSets) ? kButtonSets[set] : kButtonSets[0];
    UINT index = (type & kDefButtonMask) >> 8;
    // A default button beyond the set falls back to the first, as a shown box does.
    return static_cast<int>(index) < buttons.count ? buttons.buttons[index] : buttons.buttons[0];
}

int MessageBoxTimeoutA(HWND owner, const char* text, const char* caption, UINT type, DWORD timeoutMs)
{
    std::string t = text ? text : "";
    std::string c = caption ? caption : "";
    qv::resources::MessageBoxPresenter presenter;
    qv::resources::MessageBoxLogger logger;
    {
        MessageBoxState& s = State();
        std::lock_guard lock(s.mutex);
        presenter = s.presenter;
        logger = s.logger;
    }
    // Called outside the lock: a box waits for its answer, and others may show boxes meanwhile.
    if (presenter)
        return presenter(owner, t, c, type, timeoutMs);
    if (logger)
        logger(c, t);
    else
        LogToStderr(c, t);
    return DefaultMessageBoxAnswer(type);
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type)
{
    return MessageBoxTimeoutA(owner, text, caption, type, INFINITE);
}

namespace qv::resources {

void SetMessageBoxLogger(MessageBoxLogger logger)
{
    MessageBoxState& s = State();
    std::lock_guard lock(s.mutex);
    s.logger = std::move(logger);
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter)
{
    MessageBoxState& s = State();
    std::lock_guard lock(s.mutex);
    s.presenter = std::move(presenter);
}

} // namespace qv::resources
