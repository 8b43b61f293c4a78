#include "diallink/DialStatusWindow.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>

namespace {

constexpr int kTextWidth = 320;

// Escape and the title bar's close button count as Cancel; the dialog stays up until the dial
// ends and hides it.
class StatusDialog : public QDialog {
public:
    explicit StatusDialog(std::function<void()> onCancel) : m_onCancel(std::move(onCancel)) {}

    void reject() override { m_onCancel(); }

private:
    std::function<void()> m_onCancel;
};

} // namespace

struct DialStatusWindow::Shared {
    // Guards onCancel, which the owner clears when it goes.
    std::mutex lock;
    std::function<void()> onCancel;

    // GUI thread only.
    QPointer<QDialog> dialog;
    QLabel* label = nullptr;
    QTimer* hideTimer = nullptr;
    QPointer<QWidget> previous;

    void Cancel()
    {
        std::lock_guard guard(lock);
        if (onCancel)
            onCancel();
    }

    void HideNow()
    {
        if (!dialog)
            return;
        hideTimer->stop();
        dialog->hide();
        if (previous)
            previous->activateWindow();
        previous = nullptr;
    }
};

namespace {

using Shared = DialStatusWindow::Shared;
using SharedPtr = std::shared_ptr<Shared>;

// Runs change on the GUI thread, after the changes queued before it.
template <typename Change>
void Post(const SharedPtr& shared, Change change)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, [shared, change] { change(*shared); }, Qt::QueuedConnection);
}

// The dialog's slots keep the shared state alive for as long as the dialog exists.
void Build(const SharedPtr& shared)
{
    Shared& s = *shared;
    auto* dialog = new StatusDialog([shared] { shared->Cancel(); });
    dialog->setObjectName(DialStatusWindow::kObjectName);
    dialog->setWindowTitle(DialStatusWindow::kTitle);
    dialog->setModal(false);
    s.label = new QLabel(dialog);
    s.label->setMinimumWidth(kTextWidth);
    s.label->setObjectName("status");
    auto* cancel = new QPushButton(QObject::tr("Cancel"), dialog);
    cancel->setObjectName("cancel");
    QObject::connect(cancel, &QPushButton::clicked, dialog, [shared] { shared->Cancel(); });
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(s.label);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    s.hideTimer = new QTimer(dialog);
    s.hideTimer->setSingleShot(true);
    QObject::connect(s.hideTimer, &QTimer::timeout, dialog, [shared] { shared->HideNow(); });
    s.dialog = dialog;
}

void Centre(QDialog& dialog)
{
    dialog.adjustSize();
    QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect area = screen->availableGeometry();
    dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
}

} // namespace

DialStatusWindow::DialStatusWindow(std::function<void()> onCancel) : m_shared(std::make_shared<Shared>())
{
    m_shared->onCancel = std::move(onCancel);
    QCoreApplication* app = QCoreApplication::instance();
    if (app)
        QMetaObject::invokeMethod(app, [shared = m_shared] { Build(shared); }, Qt::QueuedConnection);
}

DialStatusWindow::~DialStatusWindow()
{
    {
        std::lock_guard guard(m_shared->lock);
        m_shared->onCancel = nullptr;
    }
    // Deleted on its own thread; its slots then let go of the shared state.
    Post(m_shared, [](Shared& s) { delete s.dialog.data(); });
}

void DialStatusWindow::SetText(const std::string& text)
{
    Post(m_shared, [text](Shared& s) {
        if (s.label)
            s.label->setText(QString::fromLocal8Bit(text.c_str()));
    });
}

void DialStatusWindow::Show()
{
    Post(m_shared, [](Shared& s) {
        if (!s.dialog)
            return;
        s.hideTimer->stop();
        if (!s.dialog->isVisible()) {
            QWidget* active = QApplication::activeWindow();
            s.previous = active != s.dialog ? active : nullptr;
            Centre(*s.dialog);
        }
        s.dialog->show();
        s.dialog->raise();
        s.dialog->activateWindow();
    });
}

void DialStatusWindow::Hide()
{
    Post(m_shared, [](Shared& s) { s.HideNow(); });
}

void DialStatusWindow::HideAfter(int milliseconds)
{
    Post(m_shared, [milliseconds](Shared& s) {
        if (s.dialog)
            s.hideTimer->start(milliseconds);
    });
}
