#pragma once
// COptionsTab: how the tray icon starts the user's mail program (one of the detected programs
// with one of its profiles, or a command line of the user's own), the new-mail sound with its
// preview, and the Advanced Options dialog. In the configuration sheet it is the Options tab;
// in the set-up wizard it is shown inside the Preferred E-Mail Application step, where only the
// program part is visible.
//
// The tab reads everything when it first becomes active (or when a wizard step makes it) and
// writes on Apply or, in the wizard, on Next (Save).

#include "console/CNewMailSound.h"
#include "console/mailclients/CMailAppList.h"
#include "console/sheet/CSheetPage.h"

#include <QTimer>

#include <functional>

class CQuotedPathEdit;
class CSoundFaceButton;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv::console {

class COptionsTab : public CSheetPage {
public:
    static constexpr int kTemplateId = 223;
    // The tab has no help context of its own: its help page is named after its template.
    static constexpr int kHelpContext = kTemplateId;
    static constexpr int kPreviewTimerMs = 2000;
    // Fills the list of mail programs; the default detects the installed ones.
    using ClientFactory = std::function<void(CMailAppList&)>;

    explicit COptionsTab(ClientFactory createClients = {}, QWidget* parent = nullptr);
    ~COptionsTab() override;

    // Reads the settings into the tab (once).
    void Initialise();

    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;

    // Validates and stores the program choice and the sound, all or nothing; false when an entry
    // is invalid or the registry refused part of it (the user has been told, and what was written
    // is put back).
    bool Save();
    bool Validate();
    void UpdateModified();
    void FillProfiles();
    // False for an empty path, a path that does not exist and a folder.
    static bool IsUsableFile(const QString& path);
    // Gives the Browse dialog room on the smallest screen and, once a folder is listed, columns
    // as wide as what they show (its own widths cut sizes and dates).
    static void FitBrowseDialog(QFileDialog* dialog);

    void OnUseApplication();
    void OnUseCommandLine();
    void OnSelchangeApplication();
    void OnSelchangeProfile();
    void OnBrowseProgram();
    void OnBrowseSound();
    void OnPlaySound();
    void OnStopSound();
    void OnTimer();
    void OnChangeSoundFile();
    void OnAdvanced();

    bool IsModified() const { return m_modified; }
    bool IsPreviewRunning() const { return m_previewTimer.isActive(); }
    CMailAppList& Applications() { return m_apps; }

private:
    struct Loaded {
        QString program, arguments, application, profile;
        bool useApplication = false;
    };

    void BuildLayout();
    void ConnectSignals();
    void FillApplications();
    void ReadCommandLine();
    void HideSoundForWizard();
    void UpdateSoundControls();
    void SetCommandLineMode(bool commandLine);
    Loaded Current() const;
    bool ShowError(UINT stringId, QWidget* field);
    // False, with the reason in *why, when the registry refused part of it.
    bool SaveProgramChoice(std::string* why);
    bool SaveSound();
    void BrowseInto(CQuotedPathEdit* field, UINT titleId, const QString& filter);

    ClientFactory m_createClients;
    CMailAppList m_apps;
    CNewMailSound m_sound;
    Loaded m_loaded;
    bool m_taken = false;
    bool m_initialised = false;
    bool m_wizard = false;
    bool m_modified = false;
    QTimer m_previewTimer;

    QRadioButton* m_useApplication;
    QComboBox* m_application;
    QComboBox* m_profile;
    QRadioButton* m_useCommandLine;
    CQuotedPathEdit* m_program;
    QPushButton* m_browseProgram;
    QLineEdit* m_arguments;
    QCheckBox* m_playSound;
    QLabel* m_soundNameLabel;
    CQuotedPathEdit* m_soundFile;
    QPushButton* m_browseSound;
    CSoundFaceButton* m_play;
    CSoundFaceButton* m_stop;
    QPushButton* m_advanced;
};

} // namespace qv::console
