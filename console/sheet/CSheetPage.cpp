#include "console/sheet/CSheetPage.h"

#include "console/sheet/SheetHelp.h"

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

} // namespace qv::console
