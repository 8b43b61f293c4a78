#pragma once
// CAdvancedOptionsDlg: logging, start-up, server, download, upgrade and port settings. Modal;
// its OK stores at once (independent of the sheet's Apply), Defaults resets the fields without
// storing, Cancel stores nothing. Numbers are read clamped into their ranges and shown on the
// sliders; a stored number that a slider cannot stand for (outside its range or between its
// steps, as a StartupDelay of 300 or a LogSizeLimit of 2048 set with qvregedit) is shown and kept
// while the slider stays at the position it was shown at, so an OK that changes another setting
// does not change it. OK checks every entry first and then stores all settings together: an
// out-of-range entry in an enabled field, or a store that refuses, keeps the dialog open with
// nothing stored. A POP3 port changed here is taken by the local POP3 server at its next start,
// and OK says so. "Start automatically when I log in to the desktop" is the user's autostart
// entry of the desktop (AutoStartEntry.h).

#include "platform/wintypes.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace qv::console {

class RegistryBatch;

class CAdvancedOptionsDlg : public QDialog {
public:
    explicit CAdvancedOptionsDlg(QWidget* parent = nullptr);

    // Reads every setting into the fields.
    void Initialise();
    // Stores the fields and the autostart entry; false (the dialog stays, nothing stored) when an
    // entry is out of its range or the settings cannot be stored.
    bool Store();
    void OnDefaults();
    void UpdateSliderLabels();

    void accept() override;

    // "%d minut%s, %d seconds": 90 gives "1 minute, 30 seconds".
    static QString FormatMinutesSeconds(int seconds);

private:
    QCheckBox* AddCheck(int id, const QString& text);
    QLineEdit* AddEdit(int id);
    QSlider* AddSlider(int id, int maximum);
    QLabel* AddLabel(int id, const QString& text);
    void BuildLayout();
    void ReadFlags();
    void ReadPorts();
    void ReadNumbers();
    // Adds the ports, the numbers and the flags to what OK stores; false when an entry is out of
    // its range (the user has been told).
    bool TakeEntries(RegistryBatch* batch);

    // A slider and the stored number it shows: the number is its position times the scale,
    // except where a stored number that no position stands for is kept.
    struct SliderSetting {
        QSlider* slider = nullptr;
        const char* valueName = "";
        int scale = 1;
        DWORD keptValue = 0;
        int keptPosition = -1; // the position that stands for keptValue; -1 for none
    };
    enum Slider { kServerTimeout, kLogSize, kAttachmentSize, kStartupDelay, kSliderCount };
    // Shows the number (clamped into [minimum, maximum]) on the slider; a stored DWORD that the
    // position cannot stand for is kept at that position.
    void ShowNumber(SliderSetting* setting, HKEY key, DWORD def, DWORD minimum, DWORD maximum);
    // The number the slider's position stands for.
    DWORD NumberAt(Slider which) const;

    QCheckBox* m_verbose;
    QCheckBox* m_splash;
    QCheckBox* m_autoStart;
    QCheckBox* m_leaveOnServer;
    QCheckBox* m_removeMessages;
    QCheckBox* m_quietUpgrade;
    QLineEdit* m_removeDays;
    QLabel* m_daysLabel;
    QLineEdit* m_pop3;
    QLineEdit* m_smtp;
    QLineEdit* m_http;
    QLineEdit* m_https;
    QSlider* m_serverTimeout;
    QSlider* m_logSize;
    QSlider* m_attachmentSize;
    QSlider* m_startupDelay;
    QLabel* m_serverTimeoutLabel;
    QLabel* m_logSizeLabel;
    QLabel* m_attachmentSizeLabel;
    QLabel* m_startupDelayLabel;
    SliderSetting m_sliders[kSliderCount];
    // The POP3 port the dialog opened with, to tell the user when OK changes it.
    DWORD m_openedPop3 = 0;
};

} // namespace qv::console
