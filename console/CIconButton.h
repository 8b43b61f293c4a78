#pragma once
// CIconButton: a button whose face is one of the console's icons, drawn at its top left corner
// in the icon's own size; no frame and no focus mark. It has no command of its own (icon 217
// is the picture in the corner of most pages, 218 the About page's second picture).

#include "platform/wintypes.h"

#include <QAbstractButton>
#include <QPixmap>

class CIconButton : public QAbstractButton {
public:
    explicit CIconButton(UINT iconId, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    const QPixmap& Face() const { return m_face; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_face;
};
