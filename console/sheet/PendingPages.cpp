// Stand-ins for pages whose own library is not linked into the console: a plain page with the
// page's caption that says it is not available. Each is a weak definition, so the page's real
// factory, wherever it is linked, replaces it.

#include "console/sheet/SheetPages.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv::console {

namespace {

class CPendingPage final : public CSheetPage {
public:
    CPendingPage(int templateId, const QString& caption) : CSheetPage(templateId, caption, 0)
    {
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(QStringLiteral("The page \"%1\" is not available.").arg(caption), this);
        label->setObjectName("notAvailable");
        layout->addWidget(label);
        layout->addStretch(1);
    }

    // The frame moves on: there is nothing to fill in.
    bool OnSetActive() override
    {
        if (Frame())
            Frame()->SetWizardButtons(kWizardBack | kWizardNext);
        return true;
    }
};

std::unique_ptr<CSheetPage> Pending(int templateId, const char* caption)
{
    return std::make_unique<CPendingPage>(templateId, QString::fromLatin1(caption));
}

} // namespace

#define QV_PENDING __attribute__((weak))

QV_PENDING std::unique_ptr<CSheetPage> MakeRuleDialog() { return Pending(208, "Printing Instructions"); }
QV_PENDING std::unique_ptr<CSheetPage> MakeScheduleTab() { return Pending(214, "Schedule"); }
QV_PENDING std::unique_ptr<CSheetPage> MakeConnectionTab() { return Pending(217, "Connection"); }
QV_PENDING std::unique_ptr<CSheetPage> MakeEmailOptionsTab() { return Pending(1, "E-mail Accounts"); }
QV_PENDING std::unique_ptr<CSheetPage> MakePopTestTab(CSheetPage*) { return Pending(222, "Connection Test"); }
QV_PENDING std::unique_ptr<CSheetPage> MakeConnectionTypePage() { return Pending(200, "Connection Type"); }
QV_PENDING std::unique_ptr<CSheetPage> MakeMailSettingsPage() { return Pending(107, "E-mail Accounts"); }
QV_PENDING std::unique_ptr<CSheetPage> MakePopTestPage() { return Pending(108, "Connection Test"); }
QV_PENDING std::unique_ptr<CSheetPage> MakeSchedulePropertyPage() { return Pending(125, "E-Mail Retrieval Schedule"); }
QV_PENDING std::unique_ptr<CSheetPage> MakeRulesPropertyPage() { return Pending(126, "Printing Instructions"); }

} // namespace qv::console
