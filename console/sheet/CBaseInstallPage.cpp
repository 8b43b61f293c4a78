#include "console/sheet/CBaseInstallPage.h"

#include "console/ConsoleIcons.h"
#include "console/sheet/SheetStrings.h"
#include "platform/resources/Resources.h"

#include <QLabel>
#include <QPainter>

namespace qv::console {

CBaseInstallPage::CBaseInstallPage(int templateId, const QString& caption, int helpContext, UINT pictureId,
                                   QWidget* parent)
    : CSheetPage(templateId, caption, helpContext, parent), m_pictureId(pictureId)
{
    // A picture the console does not carry leaves the page without one.
    m_picture = ConsoleBitmap(pictureId);
    m_font = QFont(SheetQText(kStrPageFontFace));
    m_font.setPixelSize(13);
    m_font.setWeight(QFont::Normal);
    m_font.setStyleStrategy(QFont::PreferOutline);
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
    auto* title = new QLabel(Caption(), this);
    QFont font = PageFont();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    return title;
}

} // namespace qv::console
