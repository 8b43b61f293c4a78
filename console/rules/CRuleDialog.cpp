#include "console/rules/CRuleDialog.h"

#include "console/CCheckListBoxEx.h"
#include "console/ConsoleStrings.h"
#include "console/KeySnapshot.h"
#include "console/SaveFailure.h"
#include "console/rules/CEditRuleDialog.h"
#include "console/rules/CRuleItem.h"
#include "console/rules/RulesStrings.h"
#include "console/sheet/CBaseSetupSheet.h"
#include "mailstore/CRegPubIter.h"
#include "mailstore/CUserChoices.h"
#include "platform/resources/Resources.h"

#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace qv::console {

namespace {

// A double-click this far right of the list's left edge edits; nearer, it hit the check box.
constexpr int kCheckAreaWidth = 41;
constexpr long kUser = 1;

void Warn(UINT textId)
{
    MessageBoxA(nullptr, RulesText(textId).toStdString().c_str(), LoadConsoleString(kStrProductName).c_str(),
                MB_OK | MB_ICONWARNING);
}

} // namespace

CRuleDialog::CRuleDialog(QWidget* parent)
    : CSheetPage(kTemplateId, QStringLiteral("Printing Instructions"), kHelpContext, parent)
{
    Build();
    CUserChoices choices(kUser);
    m_choice = choices.GetPrintFlag();
    if (m_choice == 0) {
        // Never set: nothing is printed until the user says otherwise.
        m_choice = CUserChoices::kPrintNothing;
        (void)choices.SetPrintFlag(m_choice);
    }
    ReadInstructions();
    ShowChoice();
}

CRuleDialog::~CRuleDialog() = default;

void CRuleDialog::ReadInstructions()
{
    CRegPubIter walk;
    while (CRegPublication* instruction = walk.Next())
        m_items.push_front(std::make_unique<CRuleItem>(instruction));
}

bool CRuleDialog::OnSetActive()
{
    if (!m_activated) {
        ShowChoice();
        m_activated = true;
    }
    return true;
}

bool CRuleDialog::OnApply()
{
    if (SaveChoice() == SaveResult::kFailed)
        return false;
    m_modified = false;
    return true;
}

CRuleItem* CRuleDialog::ItemAt(int line) const
{
    return reinterpret_cast<CRuleItem*>(m_list->GetItemData(line));
}

void CRuleDialog::ShowChoice()
{
    m_printAll->setChecked(m_choice == CUserChoices::kPrintAll);
    m_onlyMatching->setChecked(m_choice == CUserChoices::kPrintMatching);
    m_dontPrint->setChecked(m_choice != CUserChoices::kPrintAll && m_choice != CUserChoices::kPrintMatching);
    Refill();
    if (m_choice == CUserChoices::kPrintMatching) {
        if (m_list->count() > 0)
            m_list->setCurrentRow(0);
        ShowList(true);
    } else {
        ShowList(false);
    }
}

void CRuleDialog::ShowList(bool show)
{
    for (QWidget* widget : {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_group),
                            static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_edit),
                            static_cast<QWidget*>(m_delete)})
        widget->setVisible(show);
    const bool lines = m_list->count() > 0;
    m_add->setEnabled(show);
    m_edit->setEnabled(show && lines);
    m_delete->setEnabled(show && lines);
}

void CRuleDialog::Refill()
{
    m_list->clear();
    for (const auto& item : m_items) {
        const int line = m_list->AddString(item->Summary(), reinterpret_cast<std::uintptr_t>(item.get()));
        m_list->SetCheck(line, item->Instruction()->GetActive() ? 1 : 0);
    }
}

void CRuleDialog::TakeChecks()
{
    for (int line = 0; line < m_list->count(); ++line)
        ItemAt(line)->Instruction()->SetActive(m_list->GetCheck(line) == 1);
}

CRuleDialog::SaveResult CRuleDialog::SaveChoice()
{
    bool anyChecked = false;
    for (int line = 0; line < m_list->count(); ++line)
        anyChecked = anyChecked || m_list->GetCheck(line) == 1;
    SaveResult result = SaveResult::kSaved;
    if (m_onlyMatching->isChecked() && (m_list->count() == 0 || !anyChecked)) {
        m_onlyMatching->setChecked(false);
        m_dontPrint->setChecked(true);
        m_dontPrint->setFocus();
        ShowList(false);
        Warn(m_list->count() == 0 ? kStrNoInstructions : kStrNoneSelected);
        result = SaveResult::kReset;
    }
    m_choice = m_printAll->isChecked()       ? CUserChoices::kPrintAll
               : m_onlyMatching->isChecked() ? CUserChoices::kPrintMatching
                                             : CUserChoices::kPrintNothing;
    // All or nothing: what a failed save wrote is put back.
    const KeySnapshot before(CRegPublication::s_pszRuleEngineKey);
    CUserChoices choices(kUser);
    bool stored = choices.SetPrintFlag(m_choice);
    TakeChecks();
    for (int line = 0; stored && line < m_list->count(); ++line)
        stored = ItemAt(line)->Instruction()->Save();
    if (!stored) {
        before.Restore();
        ReportSaveFailure("The printing instructions", "The registry store refused them.");
        return SaveResult::kFailed;
    }
    return result;
}

void CRuleDialog::Add()
{
    m_busy = true;
    if (CRegPublication* instruction = CEditRuleDialog::NewInstruction(this)) {
        instruction->SetSubscriptionType(0);
        if (instruction->Create()) {
            m_items.push_front(std::make_unique<CRuleItem>(instruction));
            CRuleItem* item = m_items.front().get();
            const int line = m_list->AddString(item->Summary(), reinterpret_cast<std::uintptr_t>(item));
            m_list->SetCheck(line, 1);
            m_list->setCurrentRow(line);
            m_delete->setEnabled(true);
        } else {
            const bool full = m_items.size() >= CRegPublication::kMaxRules;
            instruction->Destroy();
            ReportSaveFailure("The new printing instruction",
                              full ? "There are " + std::to_string(CRegPublication::kMaxRules) +
                                         " printing instructions already."
                                   : std::string("The registry store refused it."));
        }
    }
    ShowList(true);
    m_busy = false;
}

void CRuleDialog::Edit()
{
    m_busy = true;
    const int line = m_list->currentRow();
    if (line >= 0 && CEditRuleDialog::Run(this, ItemAt(line)->Instruction(), false)) {
        if (ItemAt(line)->IsEmpty()) {
            Warn(kStrAllKeywordsDeleted);
            DeleteSelected(false);
        }
        SaveChoice();
        ShowChoice();
    }
    m_busy = false;
}

void CRuleDialog::Delete()
{
    m_busy = true;
    DeleteSelected(true);
    m_busy = false;
}

void CRuleDialog::DeleteSelected(bool confirm)
{
    const int line = m_list->currentRow();
    if (line < 0)
        return;
    if (confirm && MessageBoxA(nullptr, RulesText(kStrConfirmDelete).toStdString().c_str(),
                               RulesText(kStrConfirmDeleteCaption).toStdString().c_str(), MB_YESNO) != IDYES) {
        ShowList(true);
        return;
    }
    CRuleItem* item = ItemAt(line);
    (void)item->Instruction()->Delete();
    // The other lines keep the check marks the user gave them, though not stored yet.
    TakeChecks();
    std::unique_ptr<CRuleItem> gone;
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->get() == item) {
            gone = std::move(*it);
            m_items.erase(it);
            break;
        }
    }
    Refill();
    const int count = m_list->count();
    if (count > 0)
        m_list->setCurrentRow(line < count ? line : count - 1);
    ShowList(true);
}

void CRuleDialog::ChoiceClicked(QRadioButton* button)
{
    MarkModified();
    const bool matching = button == m_onlyMatching;
    ShowList(matching);
    if (matching && m_list->currentRow() < 0 && m_list->count() > 0)
        m_list->setCurrentRow(0);
}

void CRuleDialog::MarkModified()
{
    if (!m_activated)
        return;
    m_modified = true;
    // The sheet enables its Apply button while a page has changes.
    if (auto* sheet = dynamic_cast<CBaseSetupSheet*>(Frame()))
        sheet->SetModified(this, true);
}

bool CRuleDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(event)->position().x() > kCheckAreaWidth) {
            Edit();
            return true;
        }
    }
    return CSheetPage::eventFilter(watched, event);
}

} // namespace qv::console
