#include "platform/window/MessageBoxUi.h"

#include "platform/resources/Resources.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <memory>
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

// A box that another thread waits for. Guarded by g_lock; the thread waits on g_answered.
struct PendingBox {
    UINT type = 0;
    bool answered = false;
    int answer = 0;
    QPointer<QMessageBox> shown; // while it is up on the GUI thread
};

std::mutex g_lock;
std::condition_variable g_answered;
bool g_closed = false; // a close answers every box of another thread at once
std::vector<std::shared_ptr<PendingBox>> g_pending;

// Cancel where the box has it, else its default button: the answer of a box nobody may answer.
int CloseAnswer(UINT type)
{
    for (Button button : Buttons(type))
        if (button == QMessageBox::Cancel)
            return IDCANCEL;
    return DefaultMessageBoxAnswer(type);
}

// g_lock held. The first answer counts.
void AnswerLocked(PendingBox& pending, int answer)
{
    if (pending.answered)
        return;
    pending.answered = true;
    pending.answer = answer;
    g_answered.notify_all();
}

// The window a box opens over: the innermost modal window (the dialog whose code asked for the
// box, or in front of which it has to be answered), else the active window; none when neither is
// shown. A box with it as its parent is its transient, which window managers keep in front of it.
QWidget* BoxOwner()
{
    for (QWidget* owner : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (owner && owner->window()->isVisible())
            return owner->window();
    }
    return nullptr;
}

// On the GUI thread. pending (another thread's box) learns which box is up while it is.
int ShowHere(const std::string& text, const std::string& caption, UINT type, DWORD timeoutMs,
             PendingBox* pending = nullptr)
{
    QWidget* owner = BoxOwner();
    // On the heap: an owner that goes while the box is up takes the box with it.
    QPointer<QMessageBox> box = new QMessageBox(Icon(type), QString::fromStdString(caption),
                                                QString::fromStdString(text), QMessageBox::NoButton, owner);
    std::vector<Button> buttons = Buttons(type);
    for (Button button : buttons)
        box->addButton(button);
    // A default button beyond the set falls back to the first, as DefaultMessageBoxAnswer does.
    std::size_t defaultIndex = (type >> 8) & 0xFu;
    box->setDefaultButton(buttons[defaultIndex < buttons.size() ? defaultIndex : 0]);
    // A box over a window that stays on top stays on top too, in front of it.
    if ((type & (MB_TOPMOST | MB_SYSTEMMODAL)) || (owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint)))
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    bool timedOut = false;
    if (timeoutMs != INFINITE) {
        int milliseconds = static_cast<int>(std::min<DWORD>(timeoutMs, INT_MAX));
        QTimer::singleShot(milliseconds, box.data(), [&timedOut, box] {
            timedOut = true;
            box->done(0);
        });
    }
    if (pending) {
        std::lock_guard lock(g_lock);
        pending->shown = box;
    }
    box->exec();
    if (pending) {
        std::lock_guard lock(g_lock);
        pending->shown = nullptr;
    }
    int answer = 0;
    if (box) {
        QAbstractButton* clicked = box->clickedButton();
        answer = !timedOut && clicked ? Answer(box->standardButton(clicked)) : 0;
        delete box;
    }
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
    // Shown by the GUI thread while this one waits for the answer, which a close can give
    // instead (SetMessageBoxesClosed): the GUI thread may itself be waiting for this thread then.
    auto pending = std::make_shared<PendingBox>();
    pending->type = type;
    {
        std::lock_guard lock(g_lock);
        if (g_closed)
            return CloseAnswer(type);
        g_pending.push_back(pending);
    }
    QMetaObject::invokeMethod(
        app,
        [pending, text, caption, type, timeoutMs] {
            {
                std::lock_guard lock(g_lock);
                if (pending->answered)
                    return; // answered by a close before it could be shown
            }
            const int answer = ShowHere(text, caption, type, timeoutMs, pending.get());
            std::lock_guard lock(g_lock);
            AnswerLocked(*pending, answer);
        },
        Qt::QueuedConnection);
    std::unique_lock lock(g_lock);
    g_answered.wait(lock, [&] { return pending->answered; });
    std::erase(g_pending, pending);
    return pending->answer;
}

void SetMessageBoxesClosed(bool closed)
{
    std::vector<QPointer<QMessageBox>> up;
    {
        std::lock_guard lock(g_lock);
        g_closed = closed;
        if (!closed)
            return;
        for (const std::shared_ptr<PendingBox>& pending : g_pending) {
            AnswerLocked(*pending, CloseAnswer(pending->type));
            if (pending->shown)
                up.push_back(pending->shown);
        }
    }
    // Taken down; their exec() returns once the GUI thread gets back to their event loop.
    for (const QPointer<QMessageBox>& box : up)
        if (box)
            box->done(0);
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
