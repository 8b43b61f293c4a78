#include "console/FieldWidth.h"

#include <QLineEdit>

namespace qv::console {

namespace {

// The field's frame and the room around its text.
constexpr int kFrameRoom = 24;

} // namespace

void FitOrdinaryAddress(QLineEdit* edit)
{
    const int text = edit->fontMetrics().horizontalAdvance(QStringLiteral("firstname.lastname@example.com"));
    edit->setMinimumWidth(text + kFrameRoom);
}

} // namespace qv::console
