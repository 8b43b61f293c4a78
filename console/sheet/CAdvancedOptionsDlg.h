#pragma once
// CAdvancedOptionsDlg: logging, start-up, server, download, upgrade and port settings. Modal;
// its OK stores at once (independent of the sheet's Apply), Defaults resets the fields without
// storing, Cancel stores nothing. Numbers are read clamped into their ranges, but for a log size
// limit above the largest the slider offers (200 KB): the slider's top position then stands for
// that stored limit, so an OK does not cut a longer log history set elsewhere. OK checks every
// entry first and then stores all settings together: an out-of-range entry in an enabled field,
// or a store that refuses, keeps the dialog open with nothing stored. "Start automatically when I
// log in to the desktop" is the user's autostart entry of the desktop (AutoStartEntry.h).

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
    // The log size limit in KB that the log slider's position stands for.
    DWORD LogSizeAtPosition() const;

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
    // A stored log size limit above the slider's range, which its top position keeps; 0 for none.
    DWORD m_largerLogSize = 0;
};

} // namespace qv::console
