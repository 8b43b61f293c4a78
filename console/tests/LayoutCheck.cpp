#include "console/tests/LayoutCheck.h"

#include <QAbstractButton>
#include <QFrame>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace qv::console::test {

namespace {

std::string Describe(const QWidget* w)
{
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    else if (auto* box = qobject_cast<const QGroupBox*>(w))
        text = box->title();
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += " " + w->objectName();
    if (!text.isEmpty())
        name += " \"" + text.left(40).replace('\n', ' ') + "\"";
    return name.toStdString();
}

// Widgets whose inner widgets belong to them (a list's viewport and scroll bars, a combo box's
// edit): one piece each.
bool IsComposite(const QWidget* w)
{
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTabBar*>(w);
}

bool HasVisibleChildWidget(const QWidget* w)
{
    for (const QObject* child : w->children()) {
        if (auto* cw = qobject_cast<const QWidget*>(child); cw && cw->isVisible() && !cw->isWindow())
            return true;
    }
    return false;
}

// The widgets drawn as one piece each, in tree order; group boxes count as pieces too (their
// frame and title), and their contents are walked.
void CollectPieces(QWidget* w, std::vector<QWidget*>* pieces, std::vector<QWidget*>* all)
{
    for (QObject* child : w->children()) {
        auto* cw = qobject_cast<QWidget*>(child);
        if (!cw || cw->isWindow() || !cw->isVisible() || cw->size().isEmpty())
            continue;
        all->push_back(cw);
        if (IsComposite(cw) || !HasVisibleChildWidget(cw)) {
            pieces->push_back(cw);
            continue;
        }
        if (qobject_cast<QGroupBox*>(cw))
            pieces->push_back(cw);
        CollectPieces(cw, pieces, all);
    }
}

QRect RectIn(const QWidget* w, const QWidget* root)
{
    return QRect(w->mapTo(root, QPoint(0, 0)), w->size());
}

// A "&" that is not doubled.
bool HasLoneAmpersand(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '&') {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

bool ShowsPlainText(const QLabel* label)
{
    return label->textFormat() == Qt::PlainText ||
           (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
}

// Why the widget's own content does not fit it; empty when it does.
std::string ContentClipped(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() && label->pixmap().isNull())
            return {};
        if (label->wordWrap() && !label->text().isEmpty()) {
            const int needed = label->heightForWidth(label->width());
            return needed > label->height() ? "needs height " + std::to_string(needed) : std::string();
        }
    } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (button->text().isEmpty() && button->icon().isNull())
            return {};
    } else if (!qobject_cast<const QTabBar*>(w)) {
        return {};
    }
    const QSize hint = w->sizeHint();
    if (hint.width() > w->width() || hint.height() > w->height())
        return "needs " + std::to_string(hint.width()) + "x" + std::to_string(hint.height()) + ", has " +
               std::to_string(w->width()) + "x" + std::to_string(w->height());
    return {};
}

// Some room is left to a box's layout or a picture's frame.
constexpr int kStretchSlack = 8;

// Why a box that holds a fixed picture or a few fixed fields is drawn much larger than they
// need (so that its picture, or its fields, stand apart from what they belong to); empty when
// it is not.
std::string Stretched(const QWidget* w)
{
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    const auto* frame = qobject_cast<const QFrame*>(w);
    const bool picture = button && button->text().isEmpty();
    // A drawn box around fields of its own, not a label, list or group.
    const bool panel = frame && frame->frameShape() != QFrame::NoFrame && !qobject_cast<const QLabel*>(w) &&
                       !qobject_cast<const QAbstractScrollArea*>(w) && HasVisibleChildWidget(w);
    if (!picture && !panel)
        return {};
    const QSize hint = w->sizeHint();
    if (!hint.isValid() || (w->width() <= hint.width() + kStretchSlack && w->height() <= hint.height() + kStretchSlack))
        return {};
    return "is " + std::to_string(w->width()) + "x" + std::to_string(w->height()) + " for " +
           std::to_string(hint.width()) + "x" + std::to_string(hint.height());
}

// The first ancestor (up to root) that does not hold all of the widget.
const QWidget* OutsideAncestor(const QWidget* w, const QWidget* root)
{
    for (const QWidget* a = w->parentWidget(); a; a = a->parentWidget()) {
        if (!a->rect().contains(QRect(w->mapTo(a, QPoint(0, 0)), w->size())))
            return a;
        if (a == root)
            break;
    }
    return nullptr;
}

// An arrow button stands this far at most from its field or its twin.
constexpr int kSpinSlack = 3;

bool IsArrow(const QWidget* w, Qt::ArrowType arrow)
{
    auto* button = qobject_cast<const QToolButton*>(w);
    return button && button->isVisible() && button->arrowType() == arrow;
}

std::string Rect(const QRect& r)
{
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// Why an up arrow and its down arrow (a sibling) do not make one spin button beside their field
// (the nearest sibling to their left that shares rows with them); empty when they do.
std::string SpinApart(const QWidget* up, const QWidget* root)
{
    const QWidget* down = nullptr;
    for (const QObject* sibling : up->parentWidget()->children()) {
        if (auto* w = qobject_cast<const QWidget*>(sibling); w && IsArrow(w, Qt::DownArrow))
            down = w;
    }
    if (!down)
        return "has no down arrow";
    const QRect upRect = RectIn(up, root);
    const QRect downRect = RectIn(down, root);
    if (std::abs(downRect.top() - upRect.bottom() - 1) > kSpinSlack || std::abs(downRect.left() - upRect.left()) > kSpinSlack)
        return "up arrow at " + Rect(upRect) + ", down arrow at " + Rect(downRect);
    const QRect arrows = upRect.united(downRect);
    const QWidget* field = nullptr;
    QRect fieldRect;
    for (const QObject* sibling : up->parentWidget()->children()) {
        auto* w = qobject_cast<const QWidget*>(sibling);
        if (!w || w == up || w == down || w->isWindow() || !w->isVisible())
            continue;
        const QRect r = RectIn(w, root);
        if (r.right() > arrows.left() || r.bottom() < arrows.top() - r.height() || r.top() > arrows.bottom() + r.height())
            continue;
        if (!field || r.right() > fieldRect.right()) {
            field = w;
            fieldRect = r;
        }
    }
    if (!field)
        return "arrows at " + Rect(arrows) + " without a field";
    if (arrows.left() - fieldRect.right() - 1 > kSpinSlack || std::abs(arrows.top() - fieldRect.top()) > kSpinSlack ||
        std::abs(arrows.bottom() - fieldRect.bottom()) > kSpinSlack)
        return "arrows at " + Rect(arrows) + ", their field " + Describe(field) + " at " + Rect(fieldRect);
    return {};
}

// Why a group box is stretched over empty room: the rows its controls take, merged, cover less
// than half of its inside; empty when they do not, or when it shows no control.
std::string Sparse(const QGroupBox* box, const std::vector<QWidget*>& pieces)
{
    const QRect inside = box->layout() ? box->layout()->contentsRect() : box->contentsRect();
    std::vector<std::pair<int, int>> rows;
    for (const QWidget* piece : pieces) {
        if (piece == box || !box->isAncestorOf(piece) || qobject_cast<const QGroupBox*>(piece))
            continue;
        const QRect r = QRect(piece->mapTo(box, QPoint(0, 0)), piece->size()).intersected(inside);
        if (!r.isEmpty())
            rows.emplace_back(r.top(), r.bottom() + 1);
    }
    if (rows.empty() || inside.height() <= 0)
        return {};
    std::sort(rows.begin(), rows.end());
    int covered = 0, end = rows.front().first;
    for (const auto& [top, bottom] : rows) {
        covered += std::max(0, bottom - std::max(top, end));
        end = std::max(end, bottom);
    }
    if (2 * covered >= inside.height())
        return {};
    return "its controls fill " + std::to_string(covered) + " of its " + std::to_string(inside.height()) + " pixels";
}


// The Alt key a text gives (the letter after a lone "&", in lower case); a null character
// without one.
QChar MnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

// "mnemonic" problems: the Alt keys that more than one visible label (with a buddy), button,
// box title or tab gives.
std::vector<std::string> SharedMnemonics(const std::vector<QWidget*>& all)
{
    std::map<QChar, std::vector<std::string>> owners;
    auto note = [&](const QString& text, const std::string& who) {
        if (const QChar key = MnemonicOf(text); !key.isNull())
            owners[key].push_back(who);
    };
    for (const QWidget* w : all) {
        if (auto* label = qobject_cast<const QLabel*>(w); label && label->buddy())
            note(label->text(), Describe(w));
        else if (auto* button = qobject_cast<const QAbstractButton*>(w))
            note(button->text(), Describe(w));
        else if (auto* box = qobject_cast<const QGroupBox*>(w))
            note(box->title(), Describe(w));
        else if (auto* tabs = qobject_cast<const QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->isTabVisible(i))
                    note(tabs->tabText(i), "tab \"" + tabs->tabText(i).toStdString() + "\"");
            }
        }
    }
    std::vector<std::string> problems;
    for (const auto& [key, who] : owners) {
        if (who.size() < 2)
            continue;
        std::string line = "mnemonic: Alt+" + QString(key).toUpper().toStdString() + " on";
        for (std::size_t i = 0; i < who.size(); ++i)
            line += (i == 0 ? " " : " and ") + who[i];
        problems.push_back(line);
    }
    return problems;
}

// An address as people have them: a field for a name or an address shows at least this much.
constexpr const char* kOrdinaryAddress = "firstname.lastname@example.com";
constexpr int kOrdinaryAddressLength = 30;

// Why a text field for a name or an address cuts an ordinary address; empty when it does not.
std::string TooNarrow(const QWidget* w)
{
    const auto* edit = qobject_cast<const QLineEdit*>(w);
    if (!edit || edit->isReadOnly() || edit->validator() || edit->echoMode() != QLineEdit::Normal ||
        edit->maxLength() < kOrdinaryAddressLength ||
        (edit->inputMethodHints() & (Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly)))
        return {};
    // The text's width and the field's own frame and margins.
    const QMargins margins = edit->textMargins() + edit->contentsMargins();
    const int needed = edit->fontMetrics().horizontalAdvance(QString::fromLatin1(kOrdinaryAddress)) + margins.left() +
                       margins.right() + 8;
    if (edit->width() >= needed)
        return {};
    return "is " + std::to_string(edit->width()) + " px wide, an ordinary address needs " + std::to_string(needed);
}

// A text stands this far at most from the icon it belongs to.
constexpr int kIconGap = 24;

bool IsIcon(const QWidget* w)
{
    auto* label = qobject_cast<const QLabel*>(w);
    return label && label->text().isEmpty() && !label->pixmap().isNull();
}

// Why the text beside an icon (the nearest text label to its right that shares rows with it)
// stands far from it; empty when it does not, or when there is none.
std::string Drift(const QLabel* icon, const std::vector<QWidget*>& all, const QWidget* root)
{
    // Where the picture is drawn inside its label, which may be much wider.
    const QPixmap picture = icon->pixmap();
    const QRect drawn = QStyle::alignedRect(icon->layoutDirection(), icon->alignment(),
                                            picture.deviceIndependentSize().toSize(), icon->contentsRect());
    const QRect iconRect = drawn.translated(icon->mapTo(root, QPoint(0, 0)));
    const QLabel* nearest = nullptr;
    int gap = 0;
    for (const QWidget* w : all) {
        auto* label = qobject_cast<const QLabel*>(w);
        if (!label || label->text().isEmpty())
            continue;
        const QRect r = RectIn(label, root);
        if (r.left() <= iconRect.right() || r.bottom() < iconRect.top() || r.top() > iconRect.bottom())
            continue;
        const int distance = r.left() - iconRect.right() - 1;
        if (!nearest || distance < gap) {
            nearest = label;
            gap = distance;
        }
    }
    if (!nearest || gap <= kIconGap)
        return {};
    return Describe(nearest) + " stands " + std::to_string(gap) + " px from its icon";
}

} // namespace

void SettleLayouts()
{
    // A change of the shown widgets reaches the outer layouts one level per round of posted
    // layout requests: every level settles before anything is measured, however slow the machine.
    for (int level = 0; level < 16; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QSize RoomOnScreen(QSize screen)
{
    // The window manager's borders and title bar.
    return screen - QSize(8, 32);
}

std::vector<std::string> FitProblems(QWidget* window, QSize screen)
{
    std::vector<std::string> problems;
    SettleLayouts();
    const QSize room = RoomOnScreen(screen);
    const QSize smallest = window->minimumSize().expandedTo(window->minimumSizeHint());
    if (smallest.width() > room.width() || smallest.height() > room.height())
        problems.push_back("fit: needs at least " + std::to_string(smallest.width()) + "x" +
                           std::to_string(smallest.height()) + ", a " + std::to_string(screen.width()) + "x" +
                           std::to_string(screen.height()) + " screen leaves " + std::to_string(room.width()) + "x" +
                           std::to_string(room.height()));
    window->resize(room);
    SettleLayouts();
    if (QLayout* layout = window->layout(); layout && layout->hasHeightForWidth()) {
        const int needed = layout->totalHeightForWidth(window->width());
        if (needed > window->height())
            problems.push_back("fit: needs height " + std::to_string(needed) + " at width " +
                               std::to_string(window->width()));
    }
    for (const std::string& problem : LayoutProblems(window))
        problems.push_back(problem);
    return problems;
}

QRect CornerPicture(QWidget* root)
{
    for (const QAbstractButton* picture : root->findChildren<QAbstractButton*>(QStringLiteral("1309"))) {
        if (picture->isVisible())
            return RectIn(picture, root);
    }
    return {};
}

std::vector<std::string> PicturePlaceProblems(const std::vector<std::pair<std::string, QRect>>& pages)
{
    std::vector<std::string> problems;
    const std::pair<std::string, QRect>* first = nullptr;
    for (const auto& page : pages) {
        if (page.second.isNull()) {
            problems.push_back(page.first + ": picture: missing");
            continue;
        }
        if (!first) {
            first = &page;
            continue;
        }
        if (page.second != first->second)
            problems.push_back(page.first + ": picture: at " + Rect(page.second) + ", on " + first->first + " at " +
                               Rect(first->second));
    }
    return problems;
}

std::vector<std::string> MnemonicProblems(QWidget* root)
{
    std::vector<QWidget*> pieces, all;
    CollectPieces(root, &pieces, &all);
    return SharedMnemonics(all);
}

std::vector<std::string> LayoutProblems(QWidget* root)
{
    std::vector<std::string> problems;
    std::vector<QWidget*> pieces, all;
    CollectPieces(root, &pieces, &all);

    for (const QWidget* w : all) {
        if (const std::string why = ContentClipped(w); !why.empty())
            problems.push_back("clipped: " + Describe(w) + " " + why);
        if (const std::string why = Stretched(w); !why.empty())
            problems.push_back("stretched: " + Describe(w) + " " + why);
        if (const QWidget* a = OutsideAncestor(w, root))
            problems.push_back("clipped: " + Describe(w) + " reaches outside " + Describe(a));
        if (auto* label = qobject_cast<const QLabel*>(w); label && !label->buddy() && ShowsPlainText(label) &&
                                                          HasLoneAmpersand(label->text()))
            problems.push_back("ampersand: " + Describe(w));
        if (IsArrow(w, Qt::UpArrow))
            if (const std::string why = SpinApart(w, root); !why.empty())
                problems.push_back("spin: " + Describe(w->parentWidget()) + " " + why);
        if (auto* box = qobject_cast<const QGroupBox*>(w))
            if (const std::string why = Sparse(box, pieces); !why.empty())
                problems.push_back("sparse: " + Describe(w) + " " + why);
        if (const std::string why = TooNarrow(w); !why.empty())
            problems.push_back("narrow: " + Describe(w) + " " + why);
        if (IsIcon(w))
            if (const std::string why = Drift(qobject_cast<const QLabel*>(w), all, root); !why.empty())
                problems.push_back("drift: " + why);
    }
    for (const std::string& problem : SharedMnemonics(all))
        problems.push_back(problem);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            const QWidget* a = pieces[i];
            const QWidget* b = pieces[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            if (RectIn(a, root).intersects(RectIn(b, root)))
                problems.push_back("overlap: " + Describe(a) + " and " + Describe(b));
        }
    }
    return problems;
}

} // namespace qv::console::test
