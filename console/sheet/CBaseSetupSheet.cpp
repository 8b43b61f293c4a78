#include "console/sheet/CBaseSetupSheet.h"

#include "console/sheet/CBaseInstallPage.h"
#include "console/sheet/SheetHelp.h"
#include "platform/resources/Resources.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace qv::console {

CBaseSetupSheet::CBaseSetupSheet(const QString& caption, QWidget* parent, int startPage)
    : QDialog(parent), m_startPage(startPage)
{
    setWindowTitle(caption);
    m_tabs = new QTabBar(this);
    // Every tab is shown whole: the sheet is made as wide as its tabs need.
    m_tabs->setUsesScrollButtons(false);
    m_stack = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_stack, 1);
    BuildButtons();
    QObject::connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    QObject::connect(f1, &QShortcut::activated, this, [this] { OnHelpKey(); });
    // The tab keys of every tabbed window: Ctrl+Tab and Ctrl+PgDown to the next tab, Ctrl+Shift+Tab
    // and Ctrl+PgUp to the one before, round at either end.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}) {
        auto* next = new QShortcut(keys, this);
        QObject::connect(next, &QShortcut::activated, this, [this] { StepTab(1); });
    }
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                     QKeySequence(Qt::CTRL | Qt::Key_PageUp)}) {
        auto* previous = new QShortcut(keys, this);
        QObject::connect(previous, &QShortcut::activated, this, [this] { StepTab(-1); });
    }
}

// The pages go before the frame's own widgets.
CBaseSetupSheet::~CBaseSetupSheet()
{
    m_pages.clear();
}

void CBaseSetupSheet::BuildButtons()
{
    auto* row = new QHBoxLayout;
    m_step = new QLabel(this);
    m_help = new QPushButton(tr("&Help"), this);
    m_back = new QPushButton(tr("< &Back"), this);
    m_next = new QPushButton(tr("&Next >"), this);
    m_finish = new QPushButton(tr("&Finish"), this);
    m_ok = new QPushButton(tr("OK"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_apply = new QPushButton(tr("&Apply"), this);
    row->addWidget(m_step);
    row->addStretch(1);
    for (QPushButton* b : {m_back, m_next, m_finish, m_ok, m_cancel, m_apply, m_help}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    m_step->hide();
    m_back->hide();
    m_next->hide();
    m_finish->hide();
    m_apply->setEnabled(false);
    m_ok->setDefault(true);
    QObject::connect(m_ok, &QPushButton::clicked, this, [this] { PressOk(); });
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { PressCancel(); });
    QObject::connect(m_apply, &QPushButton::clicked, this, [this] { PressApply(); });
    QObject::connect(m_help, &QPushButton::clicked, this, [this] { PressHelp(); });
    QObject::connect(m_back, &QPushButton::clicked, this, [this] { PressBack(); });
    QObject::connect(m_next, &QPushButton::clicked, this, [this] { PressNext(); });
    QObject::connect(m_finish, &QPushButton::clicked, this, [this] { PressFinish(); });
}

bool CBaseSetupSheet::AddPageWithId(std::unique_ptr<CSheetPage> page, int id)
{
    if (!page || GetPageCount() >= kMaxPages)
        return false;
    page->SetFrame(this);
    m_stack->addWidget(page.get());
    m_switching = true;
    m_tabs->addTab(page->Caption());
    m_switching = false;
    m_pages.push_back(Entry{std::move(page), id});
    return true;
}

CSheetPage* CBaseSetupSheet::GetPage(int index) const
{
    if (index < 0 || index >= GetPageCount())
        return nullptr;
    return m_pages[index].page.get();
}

int CBaseSetupSheet::GetPageId(int index) const
{
    return index < 0 || index >= GetPageCount() ? -1 : m_pages[index].id;
}

int CBaseSetupSheet::FindPageById(int id) const
{
    for (int i = 0; i < GetPageCount(); ++i) {
        if (m_pages[i].id == id)
            return i;
    }
    return -1;
}

bool CBaseSetupSheet::SetActivePageById(int id)
{
    const int index = FindPageById(id);
    return index >= 0 && SetActivePage(index);
}

bool CBaseSetupSheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return false;
    if (m_active < 0) {
        // Not shown yet: the page it opens on.
        m_startPage = index;
        return true;
    }
    return SwitchTo(index);
}

void CBaseSetupSheet::SetWizardMode()
{
    m_wizard = true;
    m_tabs->hide();
    // Enter presses Next, or Finish on the last step.
    m_ok->setDefault(false);
    m_next->setDefault(true);
    m_ok->hide();
    m_apply->hide();
    m_step->show();
    m_back->show();
    m_next->show();
}

void CBaseSetupSheet::SetWizardButtons(unsigned buttons)
{
    if (!m_wizard)
        return;
    m_back->setEnabled(buttons & kWizardBack);
    const bool finish = buttons & (kWizardFinish | kWizardDisabledFinish);
    m_next->setVisible(!finish);
    m_next->setEnabled(buttons & kWizardNext);
    m_finish->setVisible(finish);
    m_finish->setEnabled(buttons & kWizardFinish);
    m_next->setDefault(!finish);
    m_finish->setDefault(finish);
}

int CBaseSetupSheet::RunModal()
{
    // The wizard runs before anything else of the program is shown, and the program's close ends
    // it as it ends every modal dialog.
    if (m_wizard)
        return exec();
    // The sheet blocks no other window of the program: the tray icon and its menu stay alive
    // while it is shown (a modal window would take their clicks), as does the status window. The
    // caller waits in the sheet's own loop until it is closed.
    QPointer<CBaseSetupSheet> self(this);
    QEventLoop loop;
    QObject::connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    setResult(kCancelled);
    show();
    loop.exec(QEventLoop::DialogExec);
    return self ? result() : kCancelled;
}

void CBaseSetupSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_active >= 0 || m_pages.empty())
        return;
    const int start = m_startPage >= 0 && m_startPage < GetPageCount() ? m_startPage : 0;
    if (!SwitchTo(start) && start != 0)
        SwitchTo(0);
}

// Leaves the active page (it may refuse) and activates index (it may refuse too, and the frame
// shows the page it had).
bool CBaseSetupSheet::SwitchTo(int index)
{
    if (index == m_active)
        return true;
    CSheetPage* old = GetActivePage();
    if (old && !old->OnKillActive()) {
        ShowActive();
        return false;
    }
    const int previous = m_active;
    m_active = index;
    ShowActive();
    m_pages[index].opened = true;
    if (!m_pages[index].page->OnSetActive()) {
        m_active = previous;
        ShowActive();
        return false;
    }
    KeepButtonsLast(); // controls the page made as it opened
    return true;
}

void CBaseSetupSheet::ShowActive()
{
    if (m_active < 0)
        return;
    m_switching = true;
    m_tabs->setCurrentIndex(m_active);
    m_switching = false;
    m_stack->setCurrentIndex(m_active);
    m_step->setText(tr("Step %1 of %2").arg(m_active + 1).arg(GetPageCount()));
    KeepButtonsLast();
}

// Tab goes through the page's controls, then through the frame's buttons in the order they stand
// (Back, Next, Finish, OK, Cancel, Apply, Help), then to the sheet's tabs and into the page again.
// A page and its controls are made before they come into the frame and would stand elsewhere in
// the focus chain (behind the buttons, with Help, made first, before Back; or before the tabs).
void CBaseSetupSheet::KeepButtonsLast()
{
    QWidget* const buttons[] = {m_back, m_next, m_finish, m_ok, m_cancel, m_apply, m_help, m_tabs};
    const auto isFrames = [&](const QWidget* w) {
        return std::find(std::begin(buttons), std::end(buttons), w) != std::end(buttons);
    };
    QWidget* previous = nullptr;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isFrames(w))
            previous = w;
    }
    for (QWidget* button : buttons) {
        if (previous)
            QWidget::setTabOrder(previous, button);
        previous = button;
    }
}

void CBaseSetupSheet::StepTab(int step)
{
    const int count = GetPageCount();
    if (m_wizard || count < 2 || m_active < 0)
        return;
    SwitchTo((m_active + step + count) % count);
}

void CBaseSetupSheet::OnTabChanged(int index)
{
    if (!m_switching && index >= 0)
        SwitchTo(index);
}

void CBaseSetupSheet::SetModified(const CSheetPage* page, bool modified)
{
    const int index = IndexOf(page);
    if (index < 0)
        return;
    m_pages[index].modified = modified;
    UpdateApply();
}

bool CBaseSetupSheet::IsModified(const CSheetPage* page) const
{
    const int index = IndexOf(page);
    return index >= 0 && m_pages[index].modified;
}

int CBaseSetupSheet::IndexOf(const CSheetPage* page) const
{
    for (int i = 0; i < GetPageCount(); ++i) {
        if (m_pages[i].page.get() == page)
            return i;
    }
    return -1;
}

void CBaseSetupSheet::UpdateApply()
{
    bool any = false;
    for (const Entry& e : m_pages)
        any = any || e.modified;
    m_apply->setEnabled(any);
}

// The active page validates; then every opened page stores. The first page that refuses keeps
// the sheet open.
bool CBaseSetupSheet::ApplyAll()
{
    if (CSheetPage* active = GetActivePage(); active && !active->OnKillActive())
        return false;
    for (Entry& e : m_pages) {
        if (e.opened && !e.page->OnApply())
            return false;
    }
    for (Entry& e : m_pages)
        e.modified = false;
    UpdateApply();
    return true;
}

void CBaseSetupSheet::CancelAll()
{
    for (Entry& e : m_pages) {
        if (e.opened)
            e.page->OnCancel();
    }
}

void CBaseSetupSheet::PressOk()
{
    if (!m_wizard && ApplyAll())
        done(IDOK);
}

void CBaseSetupSheet::PressApply()
{
    if (!m_wizard)
        ApplyAll();
}

void CBaseSetupSheet::PressCancel()
{
    if (m_wizard) {
        if (QueryWizardCancel())
            done(kCancelled);
        return;
    }
    if (CSheetPage* active = GetActivePage(); active && !active->OnQueryCancel())
        return;
    EndAsCancelled();
}

void CBaseSetupSheet::EndAsCancelled()
{
    CancelAll();
    done(kCancelled);
}

// The page may refuse; a step that does not ask the user itself gets the set-up's two boxes.
bool CBaseSetupSheet::QueryWizardCancel()
{
    CSheetPage* page = GetActivePage();
    if (!page)
        return true;
    if (!page->OnQueryCancel())
        return false;
    if (dynamic_cast<CBaseInstallPage*>(page))
        return true;
    return CBaseInstallPage::ConfirmCancel(page, this);
}

void CBaseSetupSheet::reject()
{
    PressCancel();
}

void CBaseSetupSheet::PressHelp()
{
    if (CSheetPage* page = GetActivePage())
        page->OnHelp();
}

// F1 inside a page is that page's help; elsewhere in the frame, the contents.
void CBaseSetupSheet::OnHelpKey()
{
    CSheetPage* page = GetActivePage();
    QWidget* focus = focusWidget();
    if (page && focus && (focus == page || page->isAncestorOf(focus)))
        page->OnHelp();
    else
        ShowHelpContents(this);
}

void CBaseSetupSheet::PressBack()
{
    CSheetPage* page = GetActivePage();
    if (!m_wizard || !page || m_active == 0 || !page->OnWizardBack())
        return;
    SwitchTo(m_active - 1);
}

void CBaseSetupSheet::PressNext()
{
    CSheetPage* page = GetActivePage();
    if (!m_wizard || !page || m_active + 1 >= GetPageCount() || !page->OnWizardNext())
        return;
    SwitchTo(m_active + 1);
}

void CBaseSetupSheet::PressFinish()
{
    CSheetPage* page = GetActivePage();
    if (m_wizard && page && page->OnWizardFinish())
        done(kWizardFinished);
}

} // namespace qv::console
