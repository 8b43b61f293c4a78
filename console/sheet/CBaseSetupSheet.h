#pragma once
// CBaseSetupSheet: the frame of the configuration sheet (tabs, with OK, Cancel, Apply and Help)
// and of the set-up wizard (steps, with Back, Next or Finish, Cancel and Help). It owns its
// pages and keeps one page id per page, in page order, so that a kind of page (PageId) is found
// wherever it stands in either frame.
//
// Pages are told what happens as their CSheetPage hooks say. A page counts as opened once it has
// been active; OK and Apply ask only opened pages to store what they edit, so a page the user
// never looked at changes nothing.

#include "console/sheet/CSheetPage.h"

#include <QDialog>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace qv::console {

class CBaseSetupSheet : public QDialog, public ISheetFrame {
public:
    static constexpr int kMaxPages = 20;
    // The modal run's result when the wizard ended with Finish (the Finish button's command).
    static constexpr int kWizardFinished = 0x3025;
    // The result when it ended with Cancel.
    static constexpr int kCancelled = 2;

    CBaseSetupSheet(const QString& caption, QWidget* parent = nullptr, int startPage = 0);
    ~CBaseSetupSheet() override;

    // Takes the page and records its id for the next position; with kMaxPages pages already,
    // the page is destroyed and not added (false).
    bool AddPageWithId(std::unique_ptr<CSheetPage> page, int id);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CSheetPage* GetPage(int index) const;
    int GetPageId(int index) const;
    // The active page's position; -1 before the frame has shown a page.
    int GetActiveIndex() const { return m_active; }
    CSheetPage* GetActivePage() const { return GetPage(m_active); }

    // The page the frame opens on; once shown, SetActivePage moves to it at once. False for a
    // position outside the pages or when the pages refuse the change.
    bool SetActivePage(int index);
    int GetStartPage() const { return m_startPage; }
    void SetStartPage(int index) { m_startPage = index; }

    // Before the frame is first shown: steps with Back / Next / Finish instead of tabs.
    void SetWizardMode();
    // Shows the frame and waits until it is closed: kWizardFinished, IDOK or kCancelled. The
    // wizard is modal; the sheet leaves the other windows of the program usable.
    int RunModal();

    // A page's changes not yet applied enable Apply.
    void SetModified(const CSheetPage* page, bool modified);
    bool IsModified(const CSheetPage* page) const;

    // The buttons, as a user presses them.
    void PressOk();
    void PressApply();
    void PressCancel();
    void PressHelp();
    void PressBack();
    void PressNext();
    void PressFinish();
    // Ends the modal run as Cancel does, without asking the page.
    void EndAsCancelled();

    QPushButton* BackButton() const { return m_back; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* FinishButton() const { return m_finish; }
    QPushButton* ApplyButton() const { return m_apply; }
    QTabBar* TabBar() const { return m_tabs; }

    // ISheetFrame
    bool IsWizard() const override { return m_wizard; }
    void SetWizardButtons(unsigned buttons) override;
    bool SetActivePageById(int id) override;
    int FindPageById(int id) const override;
    QWidget* Window() override { return this; }

    // Escape and the window's close box act as Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Entry {
        std::unique_ptr<CSheetPage> page;
        int id;
        bool opened = false;
        bool modified = false;
    };

    void BuildButtons();
    bool SwitchTo(int index);
    void ShowActive();
    void KeepButtonsLast();
    bool ApplyAll();
    void CancelAll();
    bool QueryWizardCancel();
    void OnTabChanged(int index);
    // The tab step places on (1) or back (-1), round at either end; the sheet only.
    void StepTab(int step);
    void OnHelpKey();
    void UpdateApply();
    int IndexOf(const CSheetPage* page) const;

    std::vector<Entry> m_pages;
    int m_active = -1;
    int m_startPage;
    bool m_wizard = false;
    bool m_switching = false;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_step = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_finish = nullptr;
};

} // namespace qv::console
