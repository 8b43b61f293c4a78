#include "console/sheet/CBaseInstallPage.h"

#include "console/ConsoleIcons.h"
#include "console/sheet/SheetStrings.h"
#include "platform/resources/Resources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace qv::console {

CBaseInstallPage::CBaseInstallPage(int templateId, const QString& caption, int helpContext, UINT pictureId,
                                   QWidget* parent)
    : CSheetPage(templateId, caption, helpContext, parent), m_pictureId(pictureId)
{
    // A picture the console does not carry leaves the page without one.
    m_picture = ConsoleBitmap(pictureId);
    m_font = TitleFont();
}

void CBaseInstallPage::paintEvent(QPaintEvent* event)
{
    CSheetPage::paintEvent(event);
    if (m_picture.isNull() || m_pictureRect.isEmpty())
        return;
    QPainter painter(this);
    painter.setClipRect(m_pictureRect);
    painter.drawPixmap(m_pictureRect.topLeft(), m_picture);
}

bool CBaseInstallPage::OnQueryCancel()
{
    return ConfirmCancel(this, Frame() ? Frame()->Window() : window());
}

bool CBaseInstallPage::ConfirmCancel(QWidget* page, QWidget* wizard)
{
    const std::string caption = SheetText(kStrSetupCaption);
    if (MessageBoxA(nullptr, SheetText(kStrQuitSetupQuestion).c_str(), caption.c_str(),
                    MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return false;
    if (page)
        page->hide();
    if (wizard)
        wizard->hide();
    MessageBoxA(nullptr, SheetText(kStrSetupInterrupted).c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
    return true;
}

QLabel* CBaseInstallPage::AddTitle(QLayout* layout)
{
    QLabel* title = MakeTitle(this);
    layout->addWidget(title);
    return title;
}

QFont CBaseInstallPage::TitleFont()
{
    QFont font(SheetQText(kStrPageFontFace));
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

QLabel* CBaseInstallPage::MakeTitle(CSheetPage* page)
{
    auto* title = new QLabel(page->Caption(), page);
    QFont font = TitleFont();
    font.setBold(true);
    title->setFont(font);
    return title;
}

QString CBaseInstallPage::JoinBrokenSentences(const QString& text)
{
    QString joined;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\n')) {
            joined += text[i];
            continue;
        }
        // A break after a sentence, or one of a paragraph's two, stays.
        const QString before = joined.trimmed();
        const bool sentenceEnds = before.isEmpty() || QStringLiteral(".!?:").contains(before.back());
        const bool paragraph = (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ||
                               (i > 0 && text[i - 1] == QLatin1Char('\n'));
        if (sentenceEnds || paragraph)
            joined += text[i];
        else if (!joined.endsWith(QLatin1Char(' ')))
            joined += QLatin1Char(' ');
    }
    return joined;
}

QLabel* CBaseInstallPage::MakeIntro(QWidget* page, int id, const QString& text)
{
    auto* intro = new QLabel(JoinBrokenSentences(text), page);
    if (id != 0)
        intro->setObjectName(QString::number(id));
    intro->setWordWrap(true);
    return intro;
}

void CBaseInstallPage::LayOutHostingStep(CSheetPage* page, UINT pictureId, QLayout* content)
{
    // A picture the console does not carry takes no room.
    auto* row = new QHBoxLayout;
    if (const QPixmap bitmap = ConsoleBitmap(pictureId); !bitmap.isNull()) {
        auto* picture = new QLabel(page);
        picture->setObjectName(QStringLiteral("1035"));
        picture->setPixmap(bitmap);
        row->addWidget(picture, 0, Qt::AlignTop);
    }
    row->addLayout(content, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(MakeTitle(page));
    layout->addLayout(row, 1);
}

} // namespace qv::console
