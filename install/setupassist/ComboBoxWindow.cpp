#include "install/setupassist/ComboBoxWindow.h"

#include "install/setupassist/ComboBox.h"
#include "platform/window/Window.h"

#include <QComboBox>
#include <QPointer>

#include <mutex>

namespace qv::setup {
namespace {

constexpr const char* kClassName = "QuorvexSetupComboBox";

// What a window stands for; owned by the window (freed on WM_NCDESTROY).
struct ComboTarget {
    QPointer<QComboBox> combo;
    QMetaObject::Connection destroyed;
};

LRESULT AddString(QComboBox* combo, const char* text)
{
    if (!combo || !text)
        return CB_ERR;
    if (combo->count() >= combo->maxCount())
        return CB_ERRSPACE;
    combo->addItem(QString::fromUtf8(text));
    return combo->count() - 1;
}

LRESULT SelectString(QComboBox* combo, WPARAM after, const char* text)
{
    if (!combo || !text)
        return CB_ERR;
    const QString prefix = QString::fromUtf8(text);
    const int count = combo->count();
    const int start = static_cast<int>(static_cast<LONG_PTR>(after)) + 1;
    for (int i = 0; i < count; ++i) {
        int index = ((start < 0 ? 0 : start) + i) % count;
        if (combo->itemText(index).startsWith(prefix, Qt::CaseInsensitive)) {
            combo->setCurrentIndex(index);
            return index;
        }
    }
    return CB_ERR;
}

LRESULT ComboWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* target = reinterpret_cast<ComboTarget*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // The combo box is looked at only for its own messages: the window is also destroyed from the
    // combo box's destruction, when it is no combo box any more.
    auto combo = [target] { return target ? target->combo.data() : nullptr; };
    switch (message) {
    case CB_ADDSTRING:
        return AddString(combo(), reinterpret_cast<const char*>(lParam));
    case CB_SELECTSTRING:
        return SelectString(combo(), wParam, reinterpret_cast<const char*>(lParam));
    case WM_NCDESTROY:
        if (target) {
            QObject::disconnect(target->destroyed);
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            delete target;
        }
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void RegisterComboClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &ComboWindowProc;
        windowClass.lpszClassName = kClassName;
        RegisterClassA(&windowClass);
    });
}

} // namespace

HWND ComboBoxWindow(QComboBox* combo)
{
    if (!combo)
        return nullptr;
    RegisterComboClass();
    // No title: the window is never published to other processes.
    HWND window = CreateWindowExA(0, kClassName, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return nullptr;
    auto* target = new ComboTarget{combo, {}};
    target->destroyed = QObject::connect(combo, &QObject::destroyed, [window] { DestroyWindow(window); });
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(target));
    return window;
}

} // namespace qv::setup
