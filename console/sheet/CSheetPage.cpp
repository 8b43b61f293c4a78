#include "console/sheet/CSheetPage.h"

#include "console/CIconButton.h"
#include "console/ConsoleIcons.h"
#include "console/sheet/SheetHelp.h"

#include <QBoxLayout>

namespace qv::console {

CSheetPage::CSheetPage(int templateId, const QString& caption, int helpContext, QWidget* parent)
    : QWidget(parent), m_templateId(templateId), m_caption(caption), m_helpContext(helpContext)
{
    setWindowTitle(caption);
}

CSheetPage::~CSheetPage() = default;

void CSheetPage::OnHelp()
{
    ShowHelpContext(m_helpContext, this);
}

CIconButton* CSheetPage::AddCornerPicture(QBoxLayout* bottomRow, QWidget* page)
{
    auto* picture = new CIconButton(kIconLogo, page);
    picture->setObjectName(QStringLiteral("1309"));
    // The left end of a row; the end of a column.
    if (bottomRow->direction() == QBoxLayout::LeftToRight)
        bottomRow->insertWidget(0, picture, 0, Qt::AlignLeft | Qt::AlignBottom);
    else
        bottomRow->addWidget(picture, 0, Qt::AlignLeft | Qt::AlignBottom);
    return picture;
}

void CSheetPage::ShowInStep(QWidget* page)
{
    if (page->layout())
        page->layout()->setContentsMargins(0, 0, 0, 0);
}

} // namespace qv::console
