// The console's controls: the check list (clicks, keys, checks and their notifications, item
// data, item heights), the quoted path edit, the icon button and the play and stop faces.

#include "console/CCheckListBoxEx.h"
#include "console/CIconButton.h"
#include "console/CQuotedPathEdit.h"
#include "console/ConsoleIcons.h"
#include "console/SoundFaceButton.h"
#include "console/tests/ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

class CheckListTest : public testing::Test {
protected:
    void SetUp() override
    {
        qv::console::test::EnsureApplication();
        list = std::make_unique<CCheckListBoxEx>();
        list->resize(300, 200);
        for (const char* text : {"first", "second", "third"})
            list->AddString(QString::fromLatin1(text));
        list->OnCheckChanged([this](int item) { changed.push_back(item); });
        list->OnCheckSet([this](int item) { set.push_back(item); });
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    }

    QPoint CheckPoint(int item) const
    {
        const QRect r = list->visualItemRect(list->item(item));
        return {r.left() + 3, r.top() + 3};
    }
    QPoint TextPoint(int item) const
    {
        const QRect r = list->visualItemRect(list->item(item));
        return {r.left() + list->CheckWidth() + 20, r.top() + 3};
    }
    void Click(QPoint point) { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point); }

    std::unique_ptr<CCheckListBoxEx> list;
    std::vector<int> changed;
    std::vector<int> set;
};

TEST_F(CheckListTest, ClickInTheCheckAreaTogglesAndNotifies)
{
    Click(CheckPoint(1));
    EXPECT_EQ(list->GetCheck(1), 1);
    EXPECT_EQ(changed, std::vector<int>{1});
    EXPECT_EQ(set, std::vector<int>{1});
    EXPECT_EQ(list->currentRow(), 1); // the click also selects
    Click(CheckPoint(1));
    EXPECT_EQ(list->GetCheck(1), 0);

    changed.clear();
    Click(TextPoint(2)); // only selects
    EXPECT_EQ(list->GetCheck(2), 0);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_TRUE(changed.empty());
}

TEST_F(CheckListTest, StatesAdvanceByStyle)
{
    struct Case {
        int style;
        int from;
        int to;
    } cases[] = {
        {CCheckListBoxEx::kAutoCheckBox, 0, 1},   {CCheckListBoxEx::kAutoCheckBox, 1, 0},
        {CCheckListBoxEx::kAutoCheckBox, 2, 0},   {CCheckListBoxEx::kAutoThreeState, 0, 1},
        {CCheckListBoxEx::kAutoThreeState, 1, 2}, {CCheckListBoxEx::kAutoThreeState, 2, 0},
        {CCheckListBoxEx::kCheckBox, 1, 1},       {CCheckListBoxEx::kThreeState, 2, 2},
    };
    for (const Case& c : cases) {
        list->SetCheckStyle(CCheckListBoxEx::kAutoThreeState); // any state may be set
        ASSERT_TRUE(list->SetCheck(0, c.from));
        list->SetCheckStyle(c.style);
        Click(CheckPoint(0));
        EXPECT_EQ(list->GetCheck(0), c.to) << "style " << c.style << " from " << c.from;
    }
}

TEST_F(CheckListTest, IndeterminateIsRefusedForTwoStateStyles)
{
    for (int style : {int(CCheckListBoxEx::kNoStyle), int(CCheckListBoxEx::kCheckBox),
                      int(CCheckListBoxEx::kAutoCheckBox)}) {
        list->SetCheckStyle(style);
        set.clear();
        EXPECT_FALSE(list->SetCheck(0, 2));
        EXPECT_EQ(list->GetCheck(0), 0);
        EXPECT_TRUE(set.empty());
    }
    list->SetCheckStyle(CCheckListBoxEx::kThreeState);
    EXPECT_TRUE(list->SetCheck(0, 2));
    EXPECT_EQ(set, std::vector<int>{0});
    EXPECT_FALSE(list->SetCheck(7, 1));
    EXPECT_EQ(list->GetCheck(7), 0);
}

TEST_F(CheckListTest, DisabledItemsIgnoreClicksAndSpace)
{
    list->Enable(1, false);
    EXPECT_FALSE(list->IsEnabled(1));
    Click(CheckPoint(1));
    EXPECT_EQ(list->GetCheck(1), 0);
    EXPECT_TRUE(changed.empty());

    list->setCurrentRow(1);
    list->item(1)->setSelected(true);
    QTest::keyClick(list.get(), Qt::Key_Space);
    EXPECT_EQ(list->GetCheck(1), 0);
    EXPECT_FALSE(list->item(1)->isSelected());
}

TEST_F(CheckListTest, SpaceBarAdvancesTheCaretItem)
{
    list->setCurrentRow(0);
    QTest::keyClick(list.get(), Qt::Key_Space);
    EXPECT_EQ(list->GetCheck(0), 1);
    EXPECT_EQ(changed, std::vector<int>{0});

    // Multiple selection: a selected item advances and is deselected; an unselected one is only
    // selected.
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->clearSelection();
    list->setCurrentRow(2, QItemSelectionModel::NoUpdate);
    QTest::keyClick(list.get(), Qt::Key_Space);
    EXPECT_EQ(list->GetCheck(2), 0);
    EXPECT_TRUE(list->item(2)->isSelected());
    QTest::keyClick(list.get(), Qt::Key_Space);
    EXPECT_EQ(list->GetCheck(2), 1);
    EXPECT_FALSE(list->item(2)->isSelected());

    // The caller decides in the manual styles.
    list->SetCheckStyle(CCheckListBoxEx::kCheckBox);
    QTest::keyClick(list.get(), Qt::Key_Space);
    EXPECT_EQ(list->GetCheck(2), 1);
}

TEST_F(CheckListTest, ItemDataIsTheCallers)
{
    CCheckListBoxEx bare;
    for (std::uintptr_t data : {30u, 10u, 20u, 10u})
        bare.AddItemData(data);
    EXPECT_EQ(bare.FindItemData(-1, 10), 1);
    EXPECT_EQ(bare.FindItemData(2, 10), 3);
    EXPECT_EQ(bare.FindItemData(0, 99), -1);
    EXPECT_EQ(bare.SelectItemData(-1, 20), 2);
    EXPECT_EQ(bare.currentRow(), 2);
    EXPECT_TRUE(bare.SetItemData(0, 77));
    EXPECT_EQ(bare.GetItemData(0), 77u);
    EXPECT_TRUE(bare.DeleteString(0));
    EXPECT_EQ(bare.GetItemData(0), 10u);
    EXPECT_FALSE(bare.DeleteString(9));
}

TEST_F(CheckListTest, SortedListsSortByTextOrByTheCallersComparison)
{
    CCheckListBoxEx sorted;
    sorted.SetSorted(true);
    for (const char* text : {"delta", "Alpha", "charlie", "bravo"})
        sorted.AddString(QString::fromLatin1(text));
    QStringList texts;
    for (int i = 0; i < sorted.count(); ++i)
        texts << sorted.item(i)->text();
    EXPECT_EQ(texts.join(','), QStringLiteral("Alpha,bravo,charlie,delta"));

    CCheckListBoxEx byData;
    byData.SetSorted(true);
    byData.SetCompareItems([](std::uintptr_t a, std::uintptr_t b) { return a < b ? -1 : a > b ? 1 : 0; });
    for (std::uintptr_t data : {3u, 1u, 2u})
        byData.AddItemData(data);
    EXPECT_EQ(byData.GetItemData(0), 1u);
    EXPECT_EQ(byData.GetItemData(2), 3u);
}

TEST_F(CheckListTest, ItemHeightCountsTheTextsLines)
{
    const int row = list->AddString(QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(list->MeasureItem(row), 3 * list->MinimumItemHeight());
    EXPECT_EQ(list->MeasureItem(0), list->MinimumItemHeight());
    // A long text wraps in a narrow list.
    list->resize(80, 200);
    const int wide = list->AddString(QString(QStringLiteral("word ")).repeated(20));
    EXPECT_GT(list->MeasureItem(wide), 2 * list->MinimumItemHeight());
}

TEST(QuotedPathEdit, QuotesAreDropped)
{
    qv::console::test::EnsureApplication();
    struct Case {
        const char* text;
        const char* fromBuffer;
        const char* fromString;
    } cases[] = {
        {"\"/usr/bin/mail\"", "/usr/bin/mail", "/usr/bin/mail"},
        {"/usr/bin/mail", "/usr/bin/mail", "/usr/bin/mail"},
        {"\"", "\"", ""},
        {"\"\"", "", ""},
        {"\"\"a b\"\"", "\"a b\"", "a b"},
        {"\"half", "\"half", "half"},
    };
    CQuotedPathEdit edit;
    for (const Case& c : cases) {
        edit.setText(QString::fromLatin1(c.text));
        char buffer[64];
        const int length = edit.GetText(buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.fromBuffer) << c.text;
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.fromBuffer))) << c.text;
        EXPECT_EQ(edit.GetText(), c.fromString) << c.text;
    }
    edit.setText(QStringLiteral("\"abcdefgh\""));
    char small[5];
    EXPECT_EQ(edit.GetText(small, sizeof small), 4);
    EXPECT_STREQ(small, "abcd");
}

TEST(IconButton, DrawsItsIconAtTheTopLeftOnly)
{
    qv::console::test::EnsureApplication();
    CIconButton button(qv::console::kIconLogo);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    button.resize(64, 64);
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); // no window background
    EXPECT_NE(qAlpha(image.pixel(16, 16)), 0);       // inside the 32-pixel icon
    EXPECT_EQ(qAlpha(image.pixel(50, 50)), 0);       // nothing else is drawn
    EXPECT_EQ(button.sizeHint(), QSize(32, 32));
}

TEST(SoundFaces, PlayTriangleAndStopSquareSitInTheMiddle)
{
    qv::console::test::EnsureApplication();
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(200, 200, 200));
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 255));
    auto draw = [&](qv::console::SoundFace face) {
        QImage image(42, 42, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        qv::console::DrawSoundFace(painter, image.rect(), face, true, false, palette);
        return image;
    };
    // The face is 41 pixels: centre 20, extent 40: e = 5, c = 10.
    const QImage play = draw(qv::console::SoundFace::Play);
    EXPECT_EQ(QColor(play.pixel(17, 20)), QColor(0, 0, 255));  // inside the triangle
    EXPECT_EQ(QColor(play.pixel(28, 20)), QColor(200, 200, 200)); // right of its tip
    EXPECT_EQ(QColor(play.pixel(17, 8)), QColor(200, 200, 200));  // above it
    const QImage stop = draw(qv::console::SoundFace::Stop);
    EXPECT_EQ(QColor(stop.pixel(11, 11)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(stop.pixel(29, 29)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(stop.pixel(8, 8)), QColor(200, 200, 200));
}

} // namespace
