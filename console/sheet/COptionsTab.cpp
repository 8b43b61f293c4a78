#include "console/sheet/COptionsTab.h"

#include "console/CQuotedPathEdit.h"
#include "console/ConsoleStrings.h"
#include "console/RegistryAccess.h"
#include "console/KeySnapshot.h"
#include "console/RunWizardFlag.h"
#include "console/SaveFailure.h"
#include "console/SoundFaceButton.h"
#include "console/sheet/CAdvancedOptionsDlg.h"
#include "console/sheet/CBaseSetupSheet.h"
#include "console/sheet/SheetPages.h"
#include "console/sheet/SheetStrings.h"
#include "platform/resources/Resources.h"
#include "platform/sound/Sound.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::console {

namespace {

// The Browse dialog's file names are never narrower than this.
constexpr int kNameColumnMin = 160;

// The Applications key's texts are read into 256-byte buffers.
constexpr DWORD kApplicationTextSize = 256;

template <typename T>
T* Named(T* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

// A text of the Applications key; missing (or unreadable, which is reported) gives "".
QString ReadApplicationsText(const char* valueName)
{
    char buffer[kApplicationTextSize] = {};
    try {
        RegReadString(HKEY_LOCAL_MACHINE, kApplicationsKey, valueName, buffer, sizeof buffer, false);
    } catch (const CRegistryException& error) {
        if (error.GetCode() != ERROR_FILE_NOT_FOUND)
            ReportRegistryError(error);
        return {};
    }
    return QString::fromLocal8Bit(buffer);
}

// A label whose mnemonic moves the focus to the field it names.
QLabel* LabelFor(const char* text, QWidget* field)
{
    auto* label = new QLabel(text, field->parentWidget());
    label->setBuddy(field);
    return label;
}

QString OnePairDropped(const CQuotedPathEdit* edit)
{
    char buffer[1024];
    edit->GetText(buffer, sizeof buffer);
    return QString::fromLocal8Bit(buffer);
}

QString AllQuotesDropped(const CQuotedPathEdit* edit)
{
    return QString::fromStdString(edit->GetText());
}

} // namespace

COptionsTab::COptionsTab(ClientFactory createClients, QWidget* parent)
    : CSheetPage(kTemplateId, "Options", kHelpContext, parent), m_createClients(std::move(createClients))
{
    BuildLayout();
    ConnectSignals();
    m_previewTimer.setInterval(kPreviewTimerMs);
}

COptionsTab::~COptionsTab()
{
    if (m_previewTimer.isActive())
        PlaySoundA(nullptr, nullptr, 0);
}

void COptionsTab::BuildLayout()
{
    auto* programGroup = new QGroupBox("Default E-mail Application", this);
    m_useApplication = Named(new QRadioButton("Use the &following E-mail application to view messages:"), 1347);
    m_application = Named(new QComboBox, 1010);
    m_profile = Named(new QComboBox, 211);
    m_useCommandLine = Named(new QRadioButton("E-mail Application &Command Line:"), 1348);
    m_program = Named(new CQuotedPathEdit, 1233);
    m_browseProgram = Named(new QPushButton("Bro&wse..."), 1073);
    m_arguments = Named(new QLineEdit, 1234);
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_useApplication);
    modes->addButton(m_useCommandLine);
    auto* grid = new QGridLayout(programGroup);
    grid->addWidget(m_useApplication, 0, 0, 1, 3);
    grid->addWidget(LabelFor("&E-mail Application:", m_application), 1, 0);
    grid->addWidget(m_application, 1, 1, 1, 2);
    grid->addWidget(LabelFor("&User Profile:", m_profile), 2, 0);
    grid->addWidget(m_profile, 2, 1, 1, 2);
    grid->addWidget(m_useCommandLine, 3, 0, 1, 3);
    grid->addWidget(LabelFor("P&rogram:", m_program), 4, 0);
    grid->addWidget(m_program, 4, 1);
    grid->addWidget(m_browseProgram, 4, 2);
    grid->addWidget(LabelFor("Ar&guments:", m_arguments), 5, 0);
    grid->addWidget(m_arguments, 5, 1, 1, 2);

    m_playSound = Named(new QCheckBox("&Play sound when new mail arrives", this), 1035);
    m_soundFile = Named(new CQuotedPathEdit(this), 1232);
    m_soundNameLabel = Named(LabelFor("&Name:", m_soundFile), 1336);
    m_soundFile->setMaxLength(static_cast<int>(CNewMailSound::kMaxPathLength));
    m_browseSound = Named(new QPushButton("&Browse...", this), 1072);
    m_play = Named(new CSoundFaceButton(SoundFace::Play, this), 1334);
    m_stop = Named(new CSoundFaceButton(SoundFace::Stop, this), 1335);
    m_advanced = Named(new QPushButton("Ad&vanced...", this), 1349);
    auto* sound = new QHBoxLayout;
    sound->addWidget(m_soundNameLabel);
    sound->addWidget(m_soundFile, 1);
    sound->addWidget(m_browseSound);
    sound->addWidget(m_play);
    sound->addWidget(m_stop);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_advanced);
    AddCornerPicture(bottom, this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(programGroup);
    layout->addWidget(m_playSound);
    layout->addLayout(sound);
    layout->addStretch(1);
    layout->addLayout(bottom);
}

void COptionsTab::ConnectSignals()
{
    connect(m_useApplication, &QRadioButton::clicked, this, [this] { OnUseApplication(); });
    connect(m_useCommandLine, &QRadioButton::clicked, this, [this] { OnUseCommandLine(); });
    connect(m_application, &QComboBox::activated, this, [this] { OnSelchangeApplication(); });
    connect(m_profile, &QComboBox::activated, this, [this] { OnSelchangeProfile(); });
    connect(m_browseProgram, &QPushButton::clicked, this, [this] { OnBrowseProgram(); });
    connect(m_browseSound, &QPushButton::clicked, this, [this] { OnBrowseSound(); });
    connect(m_play, &QAbstractButton::clicked, this, [this] { OnPlaySound(); });
    connect(m_stop, &QAbstractButton::clicked, this, [this] { OnStopSound(); });
    connect(&m_previewTimer, &QTimer::timeout, this, [this] { OnTimer(); });
    connect(m_soundFile, &QLineEdit::textChanged, this, [this] { OnChangeSoundFile(); });
    connect(m_advanced, &QPushButton::clicked, this, [this] { OnAdvanced(); });
    connect(m_program, &QLineEdit::textChanged, this, [this] { UpdateModified(); });
    connect(m_arguments, &QLineEdit::textChanged, this, [this] { UpdateModified(); });
    connect(m_playSound, &QCheckBox::clicked, this, [this] { UpdateModified(); });
    connect(m_playSound, &QCheckBox::toggled, this, [this] { UpdateSoundControls(); });
}

void COptionsTab::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    m_wizard = IsRunWizardSet();
    if (m_createClients)
        m_createClients(m_apps);
    else
        m_apps.CreateClients();
    m_apps.LoadChoice();
    m_apps.LoadPasswords();
    m_application->clear();
    m_profile->clear();
    FillApplications();
    ReadCommandLine();
    if (!m_taken) {
        m_loaded = Current();
        m_taken = true;
    }
    m_playSound->setChecked(m_sound.IsEnabled());
    m_soundFile->setText(QString::fromLocal8Bit(m_sound.GetSoundFile().c_str()).left(CNewMailSound::kMaxPathLength));
    if (m_wizard)
        HideSoundForWizard();
    else
        UpdateSoundControls();
}

// The sound's name, Browse, Play and Stop work only with the sound on; Play and Stop also need a
// file that can be played.
void COptionsTab::UpdateSoundControls()
{
    if (m_wizard)
        return;
    const bool on = m_playSound->checkState() != Qt::Unchecked;
    for (QWidget* w : std::initializer_list<QWidget*>{m_soundNameLabel, m_soundFile, m_browseSound})
        w->setEnabled(on);
    const bool usable = on && IsUsableFile(AllQuotesDropped(m_soundFile));
    m_play->setEnabled(usable);
    m_stop->setEnabled(usable);
}

void COptionsTab::FillApplications()
{
    if (m_apps.GetCount() == 0) {
        m_application->setEnabled(false);
        m_profile->setEnabled(false);
        m_useApplication->setEnabled(false);
        SetCommandLineMode(true);
        return;
    }
    m_profile->setEnabled(true);
    m_apps.ResetNames();
    for (std::string name; m_apps.NextName(&name);)
        m_application->addItem(QString::fromLocal8Bit(name.c_str()));
    if (CMailClient* chosen = m_apps.GetChosen())
        m_application->setCurrentText(QString::fromLocal8Bit(chosen->GetName().c_str()));
    FillProfiles();
    SetCommandLineMode(false);
    m_application->setEnabled(true);
    // Outside the wizard, a choice stored as the user's own command line stays that.
    if (!m_wizard && ReadApplicationsText("").isEmpty())
        SetCommandLineMode(true);
}

void COptionsTab::ReadCommandLine()
{
    m_program->setText(ReadApplicationsText("program"));
    m_arguments->setText(ReadApplicationsText("arguments"));
}

void COptionsTab::HideSoundForWizard()
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_play, m_stop, m_soundNameLabel, m_playSound, m_soundFile,
                                                      m_browseSound, m_advanced}) {
        w->setEnabled(false);
        w->hide();
    }
    m_application->setFocus();
}

void COptionsTab::SetCommandLineMode(bool commandLine)
{
    (commandLine ? m_useCommandLine : m_useApplication)->setChecked(true);
    m_program->setEnabled(commandLine);
    m_arguments->setEnabled(commandLine);
    m_browseProgram->setEnabled(commandLine);
    m_application->setEnabled(!commandLine);
    m_profile->setEnabled(!commandLine);
}

void COptionsTab::FillProfiles()
{
    m_profile->clear();
    CMailClient* chosen = m_apps.GetChosen();
    if (!chosen)
        return;
    // With a single profile there is nothing to choose.
    if (chosen->GetUserCount() == 1) {
        m_profile->setEnabled(false);
        return;
    }
    m_profile->setEnabled(true);
    for (std::size_t i = 0; i < chosen->GetUserCount(); ++i)
        m_profile->addItem(QString::fromLocal8Bit(chosen->GetUser(i)->ProfileKey().c_str()));
    if (!chosen->GetChosenUser() && chosen->GetUserCount() > 0)
        chosen->SetChosenUser(chosen->GetUser(0));
    for (std::size_t i = 0; i < chosen->GetUserCount(); ++i) {
        if (chosen->GetUser(i) == chosen->GetChosenUser())
            m_profile->setCurrentIndex(static_cast<int>(i));
    }
}

COptionsTab::Loaded COptionsTab::Current() const
{
    return Loaded{AllQuotesDropped(m_program), m_arguments->text(), m_application->currentText(),
                  m_profile->currentText(), m_useApplication->isChecked()};
}

bool COptionsTab::OnSetActive()
{
    Initialise();
    return true;
}

bool COptionsTab::OnKillActive()
{
    if (!Validate())
        return false;
    m_previewTimer.stop();
    return true;
}

bool COptionsTab::OnApply()
{
    if (!Save())
        return false;
    m_loaded = Current();
    UpdateModified();
    return true;
}

void COptionsTab::OnUseApplication()
{
    SetCommandLineMode(false);
    UpdateModified();
}

void COptionsTab::OnUseCommandLine()
{
    SetCommandLineMode(true);
    UpdateModified();
}

void COptionsTab::OnSelchangeApplication()
{
    m_apps.SelectProgram(m_application->currentText().toLocal8Bit().constData());
    FillProfiles();
    UpdateModified();
}

void COptionsTab::OnSelchangeProfile()
{
    if (CMailClient* chosen = m_apps.GetChosen())
        chosen->SelectUser(m_profile->currentText().toLocal8Bit().constData());
    UpdateModified();
}

void COptionsTab::UpdateModified()
{
    if (!m_taken)
        return;
    const Loaded now = Current();
    const bool modeChanged = now.useApplication != m_loaded.useApplication;
    const bool soundChanged =
        (m_playSound->checkState() != Qt::Unchecked) != m_sound.IsEnabled() ||
        AllQuotesDropped(m_soundFile).compare(QString::fromLocal8Bit(m_sound.GetSoundFile().c_str()),
                                              Qt::CaseInsensitive) != 0;
    m_modified = now.program != m_loaded.program || now.arguments != m_loaded.arguments ||
                 now.application != m_loaded.application || now.profile != m_loaded.profile || modeChanged ||
                 soundChanged;
    if (auto* sheet = dynamic_cast<CBaseSetupSheet*>(Frame()))
        sheet->SetModified(this, m_modified);
}

bool COptionsTab::IsUsableFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool COptionsTab::ShowError(UINT stringId, QWidget* field)
{
    MessageBoxA(nullptr, SheetText(stringId).c_str(), SheetText(kStrSheetProductName).c_str(), MB_OK);
    field->setFocus();
    return false;
}

bool COptionsTab::Validate()
{
    if (m_useCommandLine->isChecked()) {
        const QString program = OnePairDropped(m_program);
        if (!program.isEmpty() && !IsUsableFile(program)) {
            // A program typed without its extension.
            if (!IsUsableFile(program + ".exe"))
                return ShowError(kStrInvalidFileName, m_program);
            m_program->setText(program + ".exe");
        }
    }
    // A path in the field that the sound's check box has turned off is not checked.
    const QString sound = OnePairDropped(m_soundFile);
    if (m_soundFile->isEnabledTo(this) && !sound.isEmpty() && !IsUsableFile(sound))
        return ShowError(kStrInvalidFileName, m_soundFile);
    if (sound.isEmpty() && m_playSound->checkState() != Qt::Unchecked && !m_wizard)
        return ShowError(kStrAllFieldsRequired, m_soundFile);
    return true;
}

bool COptionsTab::Save()
{
    if (!Validate())
        return false;
    // All or nothing: what a failed save wrote of the program choice is put back.
    const KeySnapshot applications(kApplicationsKey);
    std::string why;
    if (!SaveProgramChoice(&why)) {
        applications.Restore();
        ReportSaveFailure("The e-mail application", why);
        return false;
    }
    if (!SaveSound()) {
        applications.Restore();
        ReportSaveFailure("The new-mail sound", "The registry store refused it.");
        return false;
    }
    return true;
}

// The command line first (with an empty default value, meaning "the user's own command line"),
// then, with a detected program chosen, the program's part of the Applications image.
bool COptionsTab::SaveProgramChoice(std::string* why)
{
    try {
        RegWriteString(HKEY_LOCAL_MACHINE, kApplicationsKey, "", "", false);
        RegWriteString(HKEY_LOCAL_MACHINE, kApplicationsKey, "program", AllQuotesDropped(m_program).toLocal8Bit().constData(),
                       false);
        RegWriteString(HKEY_LOCAL_MACHINE, kApplicationsKey, "arguments", m_arguments->text().toLocal8Bit().constData(),
                       false);
        if (m_useApplication->isChecked() && m_application->count() > 0) {
            CMailClient* chosen = m_apps.GetChosen();
            if (!chosen) {
                *why = "No e-mail application is chosen.";
                return false;
            }
            m_apps.UpdateArguments();
            chosen->ApplyChoice();
            return m_apps.SavePrograms(why) && m_apps.Save(why);
        }
    } catch (const CRegistryException& error) {
        ReportRegistryError(error);
        *why = error.GetText();
        return false;
    }
    return true;
}

bool COptionsTab::SaveSound()
{
    m_sound.SetEnabled(m_playSound->checkState() != Qt::Unchecked);
    m_sound.SetSoundFile(AllQuotesDropped(m_soundFile).toLocal8Bit().constData());
    return m_sound.Save();
}

// The open-file dialog, starting at the field's path (a file that must exist).
void COptionsTab::BrowseInto(CQuotedPathEdit* field, UINT titleId, const QString& filter)
{
    const QString current = OnePairDropped(field);
    QFileDialog dialog(this, SheetQText(titleId), current, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, true);
    FitBrowseDialog(&dialog);
    if (!current.isEmpty())
        dialog.selectFile(current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    field->setText(dialog.selectedFiles().first());
    UpdateModified();
}

void COptionsTab::FitBrowseDialog(QFileDialog* dialog)
{
    // Within a screen of 800x600, inside the window manager's frame.
    dialog->resize(dialog->sizeHint().expandedTo(QSize(720, 480)).boundedTo(QSize(780, 560)));
    auto* view = dialog->findChild<QTreeView*>();
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (!view || !model)
        return; // the desktop's own dialog
    // The folder is listed in the background: the columns follow each listing. The name takes
    // the room the others leave.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [view] {
        QHeaderView* header = view->header();
        for (int column = 1; column < header->count(); ++column)
            view->resizeColumnToContents(column);
        int others = 0;
        for (int column = 1; column < header->count(); ++column)
            others += header->sectionSize(column);
        header->resizeSection(0, std::max(kNameColumnMin, view->viewport()->width() - others));
    });
}

// Programs here carry no ".exe": every file is offered.
void COptionsTab::OnBrowseProgram()
{
    BrowseInto(m_program, kStrBrowseProgramTitle, "Programs (*)");
}

void COptionsTab::OnBrowseSound()
{
    BrowseInto(m_soundFile, kStrBrowseSoundTitle, "Sounds (*.wav)");
}

void COptionsTab::OnPlaySound()
{
    const QString path = OnePairDropped(m_soundFile);
    if (!QFileInfo(path).isFile()) {
        ShowError(kStrInvalidFileName, m_soundFile);
        return;
    }
    if (PlaySoundA(path.toLocal8Bit().constData(), nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT)) {
        m_previewTimer.start();
        m_stop->setFocus();
    }
}

// The silent sound plays only once the device is free: the preview has ended.
void COptionsTab::OnTimer()
{
    if (!PlaySoundA(kBlankSoundName, ConsoleInstance(), SND_ASYNC | SND_RESOURCE | SND_NOWAIT))
        return;
    m_previewTimer.stop();
    m_play->setFocus();
}

void COptionsTab::OnStopSound()
{
    m_previewTimer.stop();
    PlaySoundA(nullptr, nullptr, 0);
    m_play->setFocus();
}

void COptionsTab::OnChangeSoundFile()
{
    UpdateSoundControls();
    UpdateModified();
}

void COptionsTab::OnAdvanced()
{
    CAdvancedOptionsDlg dialog(this);
    dialog.Initialise();
    dialog.exec();
}

std::unique_ptr<CSheetPage> MakeOptionsTab()
{
    return std::make_unique<COptionsTab>();
}

} // namespace qv::console
