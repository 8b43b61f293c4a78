#pragma once
// CStatusLight: one of the connection test's four status lights, a button whose face is one of
// three icons (209 not yet, 225 passed, 226 failed) drawn at its top left in the icon's own size.
// Setting an icon repaints the button. UI thread only.

#include "platform/wintypes.h"

#include <QAbstractButton>
#include <QPixmap>

namespace qv::console {

class CStatusLight : public QAbstractButton {
public:
    explicit CStatusLight(QWidget* parent = nullptr);

    void SetIcon(UINT iconId);
    UINT Icon() const { return m_icon; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UINT m_icon;
    QPixmap m_face;
};

} // namespace qv::console
