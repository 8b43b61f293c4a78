#pragma once
// The close of the program while the GUI thread runs a dialog's own loop (the set-up wizard
// during start-up, a box it asks): the close cannot go on until that loop returns.

namespace qv::window {

// With closed true, every modal dialog of the GUI thread (a box included) ends at once as
// rejected, innermost first, without asking anything, and one that opens later ends as soon as it
// is shown; so the code that opened it sees a cancel and returns. False lets dialogs run again.
// Call on the GUI thread; without a QApplication nothing happens.
void SetModalDialogsClosed(bool closed);

} // namespace qv::window
