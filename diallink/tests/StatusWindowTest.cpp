// The dial-up status window on Qt's offscreen platform.

#include "diallink/DialStatusWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <thread>

namespace {

class StatusWindow : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "diallink_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QApplication(argc, argv); // for the rest of the process
    }

    // Runs the event loop until condition holds (at most 10 s).
    static bool Until(const std::function<bool()>& condition)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > 10000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    static QDialog* Dialog()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == DialStatusWindow::kObjectName)
                return qobject_cast<QDialog*>(widget);
        }
        return nullptr;
    }

    static QString Text() { return Dialog()->findChild<QLabel*>("status")->text(); }
};

TEST_F(StatusWindow, ShowsTextFromAnyThreadAndCancelReachesItsOwner)
{
    int cancels = 0;
    auto window = std::make_unique<DialStatusWindow>([&] { ++cancels; });
    std::thread dialler([&] {
        window->SetText("Dialing ...");
        window->Show();
    });
    dialler.join();
    ASSERT_TRUE(Until([] { return Dialog() && Dialog()->isVisible(); }));
    EXPECT_EQ(Dialog()->windowTitle(), DialStatusWindow::kTitle);
    EXPECT_TRUE(Until([] { return Text() == "Dialing ..."; }));

    Dialog()->findChild<QPushButton*>("cancel")->click();
    EXPECT_EQ(cancels, 1);
    Dialog()->reject(); // Escape or the close button
    EXPECT_EQ(cancels, 2);
    EXPECT_TRUE(Dialog()->isVisible()); // it stays up until the dial ends

    window->HideAfter(10);
    EXPECT_TRUE(Until([] { return !Dialog()->isVisible(); }));

    window.reset();
    EXPECT_TRUE(Until([] { return Dialog() == nullptr; }));
    EXPECT_EQ(cancels, 2);
}

TEST_F(StatusWindow, ShowingAgainStopsAPendingHide)
{
    DialStatusWindow window([] {});
    window.Show();
    window.HideAfter(50);
    window.Show();
    ASSERT_TRUE(Until([] { return Dialog() && Dialog()->isVisible(); }));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(Dialog()->isVisible());
    window.Hide();
    EXPECT_TRUE(Until([] { return !Dialog()->isVisible(); }));
}

} // namespace
