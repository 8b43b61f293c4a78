#pragma once
// The faces of the Options tab's play and stop buttons: a raised frame in the button face
// colour with a play triangle or a stop square in the middle, engraved when disabled.

#include <QAbstractButton>
#include <QPalette>
#include <QRect>

class QPainter;

namespace qv::console {

enum class SoundFace { Play, Stop };

// Draws the face into the button's client rectangle.
void DrawSoundFace(QPainter& painter, const QRect& client, SoundFace face, bool enabled, bool focused,
                   const QPalette& palette);

} // namespace qv::console

// An owner-drawn button with a play or stop face.
class CSoundFaceButton : public QAbstractButton {
public:
    CSoundFaceButton(qv::console::SoundFace face, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qv::console::SoundFace m_face;
};
