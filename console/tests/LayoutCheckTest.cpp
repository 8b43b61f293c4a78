// The layout check itself, on small windows made to show each fault it must find: a spin button
// apart from its field, a group box stretched over empty room, a corner picture that moves.

#include "console/tests/ConsoleTestSupport.h"
#include "console/tests/LayoutCheck.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QGroupBox>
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

} // namespace
} // namespace qv::console::test
