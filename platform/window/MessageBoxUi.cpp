#include "platform/window/MessageBoxUi.h"

#include "platform/resources/Resources.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <mutex>
#include <vector>

namespace qv::window {
namespace {

using Button = QMessageBox::StandardButton;

std::vector<Button> Buttons(UINT type)
{
    switch (type & 0xFu) {
    case MB_OKCANCEL:
        return {QMessageBox::Ok, QMessageBox::Cancel};
    case MB_ABORTRETRYIGNORE:
        return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case MB_YESNOCANCEL:
        return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case MB_YESNO:
        return {QMessageBox::Yes, QMessageBox::No};
    case MB_RETRYCANCEL:
        return {QMessageBox::Retry, QMessageBox::Cancel};
    default:
        return {QMessageBox::Ok};
    }
}

int Answer(Button button)
{
    switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return 0;
    }
}

QMessageBox::Icon Icon(UINT type)
{
    switch (type & 0xF0u) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// On the GUI thread.
int ShowHere(const std::string& text, const std::string& caption, UINT type, DWORD timeoutMs)
{
    QMessageBox box(Icon(type), QString::fromStdString(caption), QString::fromStdString(text));
    std::vector<Button> buttons = Buttons(type);
    for (Button button : buttons)
        box.addButton(button);
    // A default button beyond the set falls back to the first, as DefaultMessageBoxAnswer does.
    std::size_t defaultIndex = (type >> 8) & 0xFu;
    box.setDefaultButton(buttons[defaultIndex < buttons.size() ? defaultIndex : 0]);
    if (type & (MB_TOPMOST | MB_SYSTEMMODAL))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    bool timedOut = false;
    if (timeoutMs != INFINITE) {
        int milliseconds = static_cast<int>(std::min<DWORD>(timeoutMs, INT_MAX));
        QTimer::singleShot(milliseconds, &box, [&] {
            timedOut = true;
            box.done(0);
        });
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    int answer = !timedOut && clicked ? Answer(box.standardButton(clicked)) : 0;
    return answer != 0 ? answer : DefaultMessageBoxAnswer(type);
}

} // namespace

int ShowMessageBox(HWND, const std::string& text, const std::string& caption, UINT type, DWORD timeoutMs)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return DefaultMessageBoxAnswer(type);
    if (QThread::currentThread() == app->thread())
        return ShowHere(text, caption, type, timeoutMs);
    int answer = DefaultMessageBoxAnswer(type);
    QMetaObject::invokeMethod(
        app, [&] { answer = ShowHere(text, caption, type, timeoutMs); }, Qt::BlockingQueuedConnection);
    return answer;
}

bool InstallMessageBoxPresenter()
{
    if (!HasDisplay())
        return false;
    static std::once_flag once;
    std::call_once(once, [] { qv::resources::SetMessageBoxPresenter(ShowMessageBox); });
    return true;
}

} // namespace qv::window
