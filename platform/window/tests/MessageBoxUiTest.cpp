// Message boxes shown with Qt Widgets (on the offscreen platform here).

#include "platform/resources/Resources.h"
#include "platform/window/MessageBoxUi.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class MessageBoxUi : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "window_messagebox_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);  // for the rest of the process
    }
};

// The visible box, if one is up.
QMessageBox* ShownBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// What a shown box was, as far as its place among the windows goes.
struct BoxSeen {
    bool seen = false;
    QWidget* parent = nullptr;
    QWindow* transientParent = nullptr;
    bool staysOnTop = false;
};

// Answers the first box that shows with its first button, after noting where it stands.
void AnswerFirstBox(QTimer* answerer, BoxSeen* seen)
{
    QObject::connect(answerer, &QTimer::timeout, [answerer, seen] {
        QMessageBox* box = ShownBox();
        if (!box)
            return;
        answerer->stop();
        seen->seen = true;
        seen->parent = box->parentWidget();
        seen->transientParent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        seen->staysOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->buttons().first()->click();
    });
    answerer->start(10);
}

TEST_F(MessageBoxUi, OffscreenIsNoDisplay)
{
    EXPECT_FALSE(qv::window::HasDisplay());
    EXPECT_FALSE(qv::window::InstallMessageBoxPresenter());
}

TEST_F(MessageBoxUi, UnansweredBoxClosesItselfWithTheDefaultAnswer)
{
    struct Case {
        UINT type;
        int expected;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONQUESTION, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(qv::window::ShowMessageBox(nullptr, "text", "caption", c.type, 20), c.expected);
    }
}

TEST_F(MessageBoxUi, BoxAskedForOnAnotherThreadIsShownOnTheGuiThread)
{
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            buttons = static_cast<int>(box->buttons().size());
            box->button(QMessageBox::Yes)->click();
        }
    });
    answerer.start(10);

    std::atomic<int> answer{-1};
    std::thread asker([&] {
        answer = qv::window::ShowMessageBox(nullptr, "Are you sure you want to exit?", "Please confirm",
                                            MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, INFINITE);
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (answer == -1 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    asker.join();

    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(text, "Are you sure you want to exit?");
    EXPECT_EQ(title, "Please confirm");
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, 2);
}

// The program closes while another thread's box is up: the GUI thread, inside the box's own
// event loop, answers it and then waits for that thread, which must not wait for the box.
TEST_F(MessageBoxUi, AClosingProgramAnswersOtherThreadsBoxesAtOnce)
{
    struct Case {
        UINT type;
        int expected;
    } cases[] = {
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNO, IDYES},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_OK, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::atomic<int> answer{-1};
        std::thread asker([&] { answer = qv::window::ShowMessageBox(nullptr, "Run the self test?", "Quorvex", c.type, INFINITE); });
        bool closed = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (closed || !box || !box->isVisible())
                    continue;
                closed = true;
                qv::window::SetMessageBoxesClosed(true);
                asker.join(); // as the shutdown waits for the transaction thread
            }
        });
        closer.start(10);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!closed && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        closer.stop();
        ASSERT_TRUE(closed);
        EXPECT_EQ(answer, c.expected);

        // Asked for once closed: answered without being shown.
        std::thread late([&] { answer = qv::window::ShowMessageBox(nullptr, "Later", "Quorvex", c.type, INFINITE); });
        late.join();
        EXPECT_EQ(answer, c.expected);
        qv::window::SetMessageBoxesClosed(false);
        QCoreApplication::processEvents();
    }
}

// A box asked for while a modal window runs (a wizard's page, or another thread meanwhile) is
// that window's transient, shown in front of it: also when the window stays on top of others.
TEST_F(MessageBoxUi, ABoxOpensInFrontOfTheModalWindowThatRuns)
{
    for (const bool otherThread : {false, true}) {
        SCOPED_TRACE(otherThread ? "another thread" : "the GUI thread");
        QDialog wizard;
        wizard.setWindowTitle("Welcome");
        wizard.setWindowFlag(Qt::WindowStaysOnTopHint);
        BoxSeen seen;
        QTimer answerer;
        std::atomic<int> answer{-1};
        std::thread asker;
        QTimer::singleShot(0, &wizard, [&] {
            AnswerFirstBox(&answerer, &seen);
            if (otherThread) {
                asker = std::thread([&] { answer = qv::window::ShowMessageBox(nullptr, "t", "c", MB_OK, INFINITE); });
                auto* finisher = new QTimer(&wizard);
                QObject::connect(finisher, &QTimer::timeout, [&] {
                    if (answer != -1)
                        wizard.done(0);
                });
                finisher->start(10);
            } else {
                answer = qv::window::ShowMessageBox(nullptr, "Help is not available", "Quorvex", MB_OK, INFINITE);
                wizard.done(0);
            }
        });
        wizard.exec();
        if (asker.joinable())
            asker.join();
        EXPECT_EQ(answer, IDOK);
        ASSERT_TRUE(seen.seen);
        EXPECT_EQ(seen.parent, &wizard);
        EXPECT_EQ(seen.transientParent, wizard.windowHandle());
        EXPECT_TRUE(seen.staysOnTop);
    }
    // With no window shown, a box stands alone.
    BoxSeen seen;
    QTimer answerer;
    AnswerFirstBox(&answerer, &seen);
    EXPECT_EQ(qv::window::ShowMessageBox(nullptr, "t", "c", MB_OK, INFINITE), IDOK);
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.parent, nullptr);
    EXPECT_FALSE(seen.staysOnTop);
}

// The window a box stands over goes while the box is up (the program closes the wizard): the box
// goes with it and gives the default answer.
TEST_F(MessageBoxUi, ABoxWhoseWindowGoesGivesTheDefaultAnswer)
{
    QPointer<QDialog> wizard = new QDialog;
    wizard->setModal(true);
    wizard->show();
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (ShownBox()) {
            closer.stop();
            delete wizard;
        }
    });
    closer.start(10);
    EXPECT_EQ(qv::window::ShowMessageBox(nullptr, "Quit now?", "Quorvex Setup", MB_YESNO | MB_DEFBUTTON2, INFINITE),
              IDNO);
    EXPECT_TRUE(wizard.isNull());
    EXPECT_EQ(ShownBox(), nullptr);
}

} // namespace
