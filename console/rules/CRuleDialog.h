#pragma once
// CRuleDialog: the "Printing Instructions" tab: what Quorvex prints by itself (every message,
// the messages that match an instruction, or nothing) and the list of printing instructions,
// each with a check box that switches it on or off.
//
// An added instruction is stored at once, a deleted one removed at once; the choice, the check
// marks and edited instructions are stored by SaveChoice (Apply, Next, and after each edit).
// Ownership: the page owns its items; each item owns its instruction.

#include "console/sheet/CSheetPage.h"

#include <list>
#include <memory>

class CCheckListBoxEx;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace qv::console {

class CRuleItem;

class CRuleDialog : public CSheetPage {
public:
    static constexpr int kTemplateId = 208;
    static constexpr int kHelpContext = 9800;

    explicit CRuleDialog(QWidget* parent = nullptr);
    ~CRuleDialog() override;

    bool OnSetActive() override;
    bool OnApply() override;

    enum class SaveResult {
        kSaved,
        kReset,  // the only-matching choice had no instruction to go by and was reset to "don't
                 // print" (the user has been told); the reset choice is stored
        kFailed, // the registry refused: nothing of it is stored (the user has been told)
    };
    // Stores the choice and every instruction's check, all or nothing.
    SaveResult SaveChoice();
    void Add();
    void Edit();
    void Delete();

    bool IsModified() const { return m_modified; }
    unsigned char Choice() const { return m_choice; }
    QRadioButton* PrintAllButton() const { return m_printAll; }
    QRadioButton* OnlyMatchingButton() const { return m_onlyMatching; }
    QRadioButton* DontPrintButton() const { return m_dontPrint; }
    CCheckListBoxEx* List() const { return m_list; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* EditButton() const { return m_edit; }
    QPushButton* DeleteButton() const { return m_delete; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void ReadInstructions();
    void ShowChoice();
    void ShowList(bool show);
    void Refill();
    // Copies the lines' check marks into their instructions (not stored).
    void TakeChecks();
    void ChoiceClicked(QRadioButton* button);
    void DeleteSelected(bool confirm);
    void MarkModified();
    CRuleItem* ItemAt(int line) const;

    unsigned char m_choice = 0;
    std::list<std::unique_ptr<CRuleItem>> m_items;
    bool m_activated = false;
    bool m_busy = false;
    bool m_modified = false;

    QRadioButton* m_printAll = nullptr;
    QRadioButton* m_onlyMatching = nullptr;
    QRadioButton* m_dontPrint = nullptr;
    QGroupBox* m_group = nullptr;
    CCheckListBoxEx* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace qv::console
