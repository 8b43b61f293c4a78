#include "platform/window/ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace qv::window {

namespace {

// Ends a dialog as soon as it shows: done() from inside its show would return before its loop
// has started, so the end is queued behind it.
class DialogCloser : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isModal())
                EndLater(dialog);
        }
        return QObject::eventFilter(watched, event);
    }

public:
    static void EndLater(QDialog* dialog)
    {
        QPointer<QDialog> guarded(dialog);
        QTimer::singleShot(0, dialog, [guarded] {
            if (guarded && guarded->isVisible())
                guarded->done(QDialog::Rejected);
        });
    }
};

DialogCloser* g_closer = nullptr;

} // namespace

void SetModalDialogsClosed(bool closed)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    if (!closed) {
        if (g_closer) {
            app->removeEventFilter(g_closer);
            delete g_closer;
            g_closer = nullptr;
        }
        return;
    }
    if (!g_closer) {
        g_closer = new DialogCloser(app);
        app->installEventFilter(g_closer);
    }
    // The dialogs up now: the innermost (the active modal one) first, each loop returning to the
    // one below it.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isModal() && dialog->isVisible())
            DialogCloser::EndLater(dialog);
    }
}

} // namespace qv::window
