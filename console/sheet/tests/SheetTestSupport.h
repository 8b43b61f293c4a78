#pragma once
// What the sheet's tests share: a page that writes what is done with it into a journal and
// answers as a test tells it, message boxes that are recorded and answered by script, and help
// pages in a folder of the test's own.

#include "console/sheet/CSheetPage.h"

#include <QUrl>

#include <deque>
#include <string>
#include <vector>

namespace qv::console::test {

// Journal entries: "<caption>:<hook>", e.g. "A:SetActive".
class JournalPage : public CSheetPage {
public:
    JournalPage(const QString& caption, std::vector<std::string>* journal, int helpContext = 0);

    bool OnSetActive() override { return Note("SetActive", setActive); }
    bool OnKillActive() override { return Note("KillActive", killActive); }
    bool OnApply() override { return Note("Apply", apply); }
    void OnCancel() override { Note("Cancel", true); }
    bool OnWizardNext() override { return Note("Next", next); }
    bool OnWizardBack() override { return Note("Back", back); }
    bool OnWizardFinish() override { return Note("Finish", finish); }
    bool OnQueryCancel() override { return Note("QueryCancel", queryCancel); }

    bool setActive = true, killActive = true, apply = true, next = true, back = true, finish = true,
         queryCancel = true;
    unsigned wizardButtons = 0;  // set on activation when non-zero

private:
    bool Note(const char* hook, bool answer);
    std::vector<std::string>* m_journal;
};

struct ShownBox {
    std::string caption, text;
    unsigned type;
};

// Records every message box and answers from the script (then the default button's answer).
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    void Answer(int answer) { m_answers.push_back(answer); }
    const std::vector<ShownBox>& Shown() const { return m_shown; }
    bool ShownText(const std::string& part) const;

private:
    std::vector<ShownBox> m_shown;
    std::deque<int> m_answers;
};

// Help pages in a folder of the test ("<context>.html" for each context given); the pages the
// console opens are recorded.
class HelpPages {
public:
    explicit HelpPages(const std::vector<int>& contexts, bool contents = false);
    ~HelpPages();
    const std::vector<QUrl>& Opened() const { return m_opened; }
    bool OpenedContext(int context) const;

private:
    std::vector<QUrl> m_opened;
};

// Runs script once the next modal dialog is running (inside its exec).
void WhenModal(std::function<void(QWidget*)> script);

} // namespace qv::console::test
