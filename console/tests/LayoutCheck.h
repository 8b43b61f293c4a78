#pragma once
// A look at a shown page as a person sees it: what of it would be cut, drawn over, or show an
// "&" that was meant as a keyboard mnemonic.

#include <QRect>
#include <QSize>

#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace qv::console::test {

// The problems of the visible widgets inside root, one line each:
//   - "clipped": a label or a button (its text or picture) needs more room than it has (its size
//     hint is wider or, for a word-wrapped label, taller than its geometry), a tab bar cannot
//     show all its tabs, or a visible widget
//     reaches outside one of its ancestors up to root;
//   - "stretched": a box that shows only a picture (a button without text) or a few fields of
//     its own (a framed panel) is drawn much larger than it needs, so that its picture or fields
//     stand far from what belongs to them;
//   - "overlap": two visible widgets, neither inside the other, cover a common area;
//   - "ampersand": a label without a buddy shows a lone "&" (only a label with a buddy, a button
//     or a box title turns it into a mnemonic);
//   - "spin": a pair of up and down arrow buttons that do not stand as one spin button right
//     beside their field, over the field's height;
//   - "sparse": a group box whose controls fill less than half of its height (it is stretched
//     over empty room);
//   - "mnemonic": two labels, buttons, box titles or tabs that give the same Alt key (the key
//     reaches only one of them);
//   - "narrow": a text field for a name or an address (no validator, not marked for digits, room
//     for 30 characters or more) narrower than an ordinary address, so that what the user types
//     is cut;
//   - "drift": a text that belongs to an icon (a picture-only label to its left on the same
//     row) standing far from it.
// A widget counts as one piece: the parts inside a list, a combo box or a spin box are its own.
std::vector<std::string> LayoutProblems(QWidget* root);

// The "mnemonic" problems alone: the Alt keys that more than one visible control of root gives.
std::vector<std::string> MnemonicProblems(QWidget* root);

// Lets every pending layout request reach the outermost layout.
void SettleLayouts();

// The room a window has on a screen of that size, inside the window manager's frame (a title
// bar and borders).
QSize RoomOnScreen(QSize screen);

// "fit" problems of a top-level window on a screen of that size: its smallest size (its own or
// its layout's) does not fit RoomOnScreen. The window is then made as small as that room, and its
// LayoutProblems there are returned too (what would be cut or drawn over on such a screen).
std::vector<std::string> FitProblems(QWidget* window, QSize screen);

// The page-corner picture (a visible button named "1309") in root's coordinates; a null
// rectangle when root shows none.
QRect CornerPicture(QWidget* root);

// "picture" problems of a frame's pages, each given by its name and its CornerPicture: a page
// without the picture, or with it at another place than the first page that has it.
std::vector<std::string> PicturePlaceProblems(const std::vector<std::pair<std::string, QRect>>& pages);

} // namespace qv::console::test
