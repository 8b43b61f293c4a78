// The layout check itself, on small windows made to show each fault it must find: a spin button
// apart from its field, a group box stretched over empty room, a corner picture that moves, an
// Alt key given twice, a field too narrow for an address, a text far from its icon, a window
// that does not fit a small screen.

#include "console/tests/ConsoleTestSupport.h"
#include "console/tests/LayoutCheck.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::console::test {
namespace {

// The problems that start with kind.
std::vector<std::string> ProblemsOf(QWidget* root, const std::string& kind)
{
    std::vector<std::string> found;
    for (const std::string& problem : LayoutProblems(root)) {
        if (problem.rfind(kind + ":", 0) == 0)
            found.push_back(problem);
    }
    return found;
}

TEST(LayoutCheck, FindsArrowsApartFromTheirField)
{
    EnsureApplication();
    struct Row {
        const char* label;
        QRect up, down;
        bool apart;
    };
    // The field is 60x20 at the top left.
    const Row rows[] = {
        {"beside the field", {62, 0, 16, 10}, {62, 10, 16, 10}, false},
        {"30 px above and below", {62, -30, 16, 10}, {62, 40, 16, 10}, true},
        {"far to the right", {140, 0, 16, 10}, {140, 10, 16, 10}, true},
        {"half the field's height", {62, 0, 16, 5}, {62, 5, 16, 5}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        QWidget window;
        window.resize(200, 120);
        auto* entry = new QWidget(&window);
        entry->setGeometry(0, 40, 200, 40);
        auto* field = new QFrame(entry);
        field->setGeometry(0, 10, 60, 20);
        auto* up = new QToolButton(entry);
        up->setArrowType(Qt::UpArrow);
        up->setGeometry(row.up.translated(0, 10));
        auto* down = new QToolButton(entry);
        down->setArrowType(Qt::DownArrow);
        down->setGeometry(row.down.translated(0, 10));
        window.show();
        EXPECT_EQ(ProblemsOf(&window, "spin").size(), row.apart ? 1u : 0u);
    }
}

TEST(LayoutCheck, FindsAGroupStretchedOverEmptyRoom)
{
    EnsureApplication();
    QWidget window;
    auto* box = new QGroupBox("Frequency", &window);
    auto* column = new QVBoxLayout(box);
    for (const char* text : {"Once each day", "At selected intervals", "On request"})
        column->addWidget(new QRadioButton(text, box));
    window.show();
    box->resize(box->sizeHint());
    EXPECT_TRUE(ProblemsOf(&window, "sparse").empty());
    window.resize(300, 400);
    box->resize(300, 400);
    EXPECT_EQ(ProblemsOf(&window, "sparse").size(), 1u);
}

TEST(LayoutCheck, FindsACornerPictureMissingOrMoved)
{
    const QRect corner(11, 300, 32, 32);
    EXPECT_TRUE(PicturePlaceProblems({{"step 1", corner}, {"step 2", corner}}).empty());
    EXPECT_EQ(PicturePlaceProblems({{"step 1", corner}, {"step 2", corner.translated(20, 0)}, {"step 3", {}}}),
              (std::vector<std::string>{"step 2: picture: at 31,300 32x32, on step 1 at 11,300 32x32",
                                        "step 3: picture: missing"}));
}

TEST(LayoutCheck, FindsAnAltKeyGivenTwice)
{
    EnsureApplication();
    struct Row {
        const char* label;
        const char* field; // a label with a buddy
        const char* button;
        const char* found;
    };
    const Row rows[] = {
        {"apart", "C&onfirm Password:", "&Apply", nullptr},
        {"the same letter", "Check for E-mail &at:", "&Apply",
         "mnemonic: Alt+A on QLabel \"Check for E-mail &at:\" and QPushButton \"&Apply\""},
        {"another case", "&OK here:", "&ok", "mnemonic: Alt+O on QLabel \"&OK here:\" and QPushButton \"&ok\""},
        {"a doubled ampersand is no key", "Fish && &Chips:", "&Apply", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new QLineEdit(&window);
        auto* label = new QLabel(row.field, &window);
        label->setBuddy(edit);
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addWidget(new QPushButton(row.button, &window));
        auto* hidden = new QPushButton("&Apply", &window); // not shown: gives no key
        hidden->hide();
        window.show();
        const std::vector<std::string> found = ProblemsOf(&window, "mnemonic");
        EXPECT_EQ(found, row.found ? std::vector<std::string>{row.found} : std::vector<std::string>{});
    }
}

TEST(LayoutCheck, FindsAFieldTooNarrowForAnAddress)
{
    EnsureApplication();
    QWidget window;
    window.resize(600, 200);
    auto* address = new QLineEdit(&window);
    auto* port = new QLineEdit(&window);
    port->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* code = new QLineEdit(&window);
    code->setMaxLength(5);
    for (QLineEdit* edit : {address, port, code})
        edit->resize(125, 24);
    port->move(0, 40);
    code->move(0, 80);
    window.show();
    EXPECT_EQ(ProblemsOf(&window, "narrow").size(), 1u) << "only the address field";
    address->resize(400, 24);
    EXPECT_TRUE(ProblemsOf(&window, "narrow").empty());
}

TEST(LayoutCheck, FindsATextFarFromItsIcon)
{
    EnsureApplication();
    QPixmap picture(32, 32);
    picture.fill(Qt::blue);
    for (const bool stretched : {false, true}) {
        SCOPED_TRACE(stretched ? "the text's column takes the room" : "both columns share it");
        QWidget window;
        auto* grid = new QGridLayout(&window);
        auto* icon = new QLabel(&window);
        icon->setPixmap(picture);
        grid->addWidget(icon, 0, 0);
        grid->addWidget(new QLabel("This icon shows that new e-mail has arrived.", &window), 0, 1);
        if (stretched)
            grid->setColumnStretch(1, 1);
        window.resize(1200, 100);
        window.show();
        EXPECT_EQ(ProblemsOf(&window, "drift").size(), stretched ? 0u : 1u);
    }
}

TEST(LayoutCheck, FindsAWindowTooLargeForTheScreen)
{
    EnsureApplication();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLabel(QString(120, 'w'), &window); // one line that does not wrap
    layout->addWidget(line);
    window.show();
    const std::vector<std::string> unwrapped = FitProblems(&window, QSize(800, 600));
    ASSERT_FALSE(unwrapped.empty());
    EXPECT_EQ(unwrapped[0].rfind("fit: needs at least ", 0), 0u) << unwrapped[0];
    line->setText(QString(60, 'w').append(' ').append(QString(60, 'w')));
    line->setWordWrap(true);
    EXPECT_EQ(FitProblems(&window, QSize(800, 600)), std::vector<std::string>{});
    EXPECT_LE(window.width(), RoomOnScreen(QSize(800, 600)).width());
}

} // namespace
} // namespace qv::console::test
