#pragma once
// Texts of any length in the console's windows and boxes without making them wider: account and
// server names can be as long as a mail server takes (248 bytes), with no blank where a line
// could end.
//   ElidedLabel    a one-line label that shows as much of its text as fits, with "..." in the
//                  middle, and the whole text as its tooltip; its width never makes the window
//                  wider.
//   BreakableName  a name with invisible break opportunities (U+200B) in long runs without a
//                  blank, so that a word-wrapped label or a message box wraps it instead of
//                  growing past the screen. Only for showing: never store or compare the result.

#include <QLabel>

#include <string>

namespace qv::console {

class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The whole text (text() gives it back whole); the tooltip shows it where it is cut.
    void SetFullText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateToolTip();
};

// A run of this many characters without a blank gets break opportunities.
inline constexpr int kLongRun = 24;

std::string BreakableName(const std::string& name);
QString BreakableName(const QString& name);

} // namespace qv::console
