#pragma once
// CBaseInstallPage: the base of the set-up wizard's own steps. It paints the step's picture
// (a console bitmap, unscaled, in the rectangle the step gives), keeps the title font ("Roman",
// 13 pixels) and answers Cancel with the set-up's two boxes: "quit now?" and, on Yes, "setup
// was interrupted".

#include "console/sheet/CSheetPage.h"
#include "platform/wintypes.h"

#include <QFont>
#include <QLayout>
#include <QPixmap>
#include <QRect>

class QLabel;

namespace qv::console {

class CBaseInstallPage : public CSheetPage {
public:
    CBaseInstallPage(int templateId, const QString& caption, int helpContext, UINT pictureId,
                     QWidget* parent = nullptr);

    // Asks whether to quit the set-up; on Yes hides page and wizard, says that the set-up will
    // run again at the next start and answers true.
    bool OnQueryCancel() override;
    static bool ConfirmCancel(QWidget* page, QWidget* wizard);

    UINT PictureId() const { return m_pictureId; }
    const QPixmap& Picture() const { return m_picture; }
    const QRect& PictureRect() const { return m_pictureRect; }
    const QFont& PageFont() const { return m_font; }
    // Adds the step's title (its caption in the page font, bold) to the layout. The wizard frame
    // shows "Step n of m" below the pages.
    QLabel* AddTitle(QLayout* layout);
    // Lays out a step that hosts a tab without being an install page itself: its title above, and
    // below it the picture (a console bitmap, object name "1035") at the top left with content
    // beside it.
    static void LayOutHostingStep(CSheetPage* page, UINT pictureId, QLayout* content);
    // A step's word of introduction (object name id, unless 0), wrapped at the width the step gives it: a
    // line break inside a sentence, where the text was set for a narrower page, reads as a space.
    static QLabel* MakeIntro(QWidget* page, int id, const QString& text);
    static QString JoinBrokenSentences(const QString& text);

protected:
    void SetPictureRect(const QRect& rect) { m_pictureRect = rect; }
    void paintEvent(QPaintEvent* event) override;

private:
    // The page font ("Roman", 13 pixels), and the step's title in it.
    static QFont TitleFont();
    static QLabel* MakeTitle(CSheetPage* page);

    UINT m_pictureId;
    QPixmap m_picture;
    QRect m_pictureRect;
    QFont m_font;
};

} // namespace qv::console
