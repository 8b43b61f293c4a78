#pragma once
// CSheetPage: the base of every page of the configuration sheet (a tab) and of the set-up wizard
// (a step). A page is a widget with its template number, caption and help context; the frame
// that shows it (ISheetFrame) calls the hooks below as the user moves between pages, and the
// page reaches its frame through Frame() (null while the page is not in a frame, e.g. a tab
// hosted inside a wizard step, or a page under test).

#include <QString>
#include <QWidget>

class CIconButton;
class QBoxLayout;

namespace qv::console {

// The wizard buttons a page enables (SetWizardButtons); Finish replaces Next.
enum WizardButtons : unsigned {
    kWizardBack = 0x1,
    kWizardNext = 0x2,
    kWizardFinish = 0x4,
    kWizardDisabledFinish = 0x8,
};

// Page ids: a kind of page, whatever its position in either frame.
enum PageId : int {
    kPagePrintingInstructions = 0,
    kPageSchedule = 1,
    kPageConnectionTest = 2,
    kPageConnection = 3,
    kPageEmailAccounts = 4,
    kPageOptions = 5,
    kPageAbout = 6,
    kPageWelcome = 7,
    kPagePreferredApplication = 8,
    kPageFinish = 9,
};

// What a page may ask of the frame that shows it.
class ISheetFrame {
public:
    virtual ~ISheetFrame() = default;
    // True for the set-up wizard, false for the tabbed configuration sheet.
    virtual bool IsWizard() const = 0;
    // Wizard only (ignored by the sheet): the buttons to enable, a WizardButtons combination.
    virtual void SetWizardButtons(unsigned buttons) = 0;
    // Activates the first page with that id; false, with no change, when there is none.
    virtual bool SetActivePageById(int id) = 0;
    // Position of the first page with that id, or -1.
    virtual int FindPageById(int id) const = 0;
    // The frame's window: the owner of the page's message boxes.
    virtual QWidget* Window() = 0;
};

class CSheetPage : public QWidget {
public:
    CSheetPage(int templateId, const QString& caption, int helpContext, QWidget* parent = nullptr);
    ~CSheetPage() override;

    int TemplateId() const { return m_templateId; }
    const QString& Caption() const { return m_caption; }
    int HelpContext() const { return m_helpContext; }

    ISheetFrame* Frame() const { return m_frame; }
    void SetFrame(ISheetFrame* frame) { m_frame = frame; }

    // The page becomes the active one (its widgets exist and are shown). False: the frame keeps
    // the page it had.
    virtual bool OnSetActive() { return true; }
    // Another page is about to become active, or OK was pressed: validate. False keeps this page
    // (the page has told the user why).
    virtual bool OnKillActive() { return true; }
    // OK or Apply in the configuration sheet: store what the page edits. False keeps the sheet open.
    virtual bool OnApply() { return true; }
    // Cancel in the configuration sheet: nothing is stored.
    virtual void OnCancel() {}
    // Wizard steps: true moves on (Next, Back) or ends the wizard (Finish).
    virtual bool OnWizardNext() { return true; }
    virtual bool OnWizardBack() { return true; }
    virtual bool OnWizardFinish() { return true; }
    // Cancel or the window's close box: true lets the frame end as cancelled.
    virtual bool OnQueryCancel() { return true; }
    // The page's Help button or F1: opens the page's help context (ShowHelpContext).
    virtual void OnHelp();

    // The picture in the page's corner (icon 217, object name "1309"), put at the left of the
    // page's bottom row (or at the end of the page's column), at the bottom: so it stands at one
    // place on every page of a frame, the bottom left corner inside the page's margins.
    static CIconButton* AddCornerPicture(QBoxLayout* bottomRow, QWidget* page);
    // A page shown inside a wizard step loses its margins: the step's margins frame it, and its
    // corner picture stands where the step's own would.
    static void ShowInStep(QWidget* page);

private:
    int m_templateId;
    QString m_caption;
    int m_helpContext;
    ISheetFrame* m_frame = nullptr;
};

} // namespace qv::console
