#pragma once
// CStatusDialog: the status window of the mail transaction. A small modeless window that lives,
// minimised, as a taskbar button while a transaction runs; its caption is then the current
// status text. Restored, it shows the text inside ("Quorvex Status" as caption) and a Cancel
// button that asks the host to cancel the transaction (the window stays); so do Escape and the
// window's Close. A cancel of a running check is logged with how the user asked for it and what
// the check was doing.
//
// The window belongs to the UI thread. SetStatusText and ShowStatus may be called from any
// thread (the host calls them from its transaction thread): the change is carried out on the UI
// thread.

#include "console/CServiceClient.h"
#include "platform/wintypes.h"

#include <QDialog>
#include <QString>

#include <mutex>
#include <string>

class QLabel;
class QPushButton;

class CStatusDialog : public QDialog {
public:
    // The status text control's identifier (its object name) and the Cancel button's.
    static constexpr int kStatusTextId = 1155;

    explicit CStatusDialog(HWND parentWindow);
    ~CStatusDialog() override;

    // Makes the window: hidden and minimised. False when it exists already.
    bool Create();
    // Destroys the window; the object stays, and SetStatusText then answers false.
    void Destroy();

    // False when the window does not exist; otherwise stores the text, shows it and sets the
    // caption (the text while minimised, "Quorvex Status" otherwise). Any thread.
    bool SetStatusText(const std::string& text);
    // Shows the window in its current (normally minimised) state, or hides it; without a
    // display it stays hidden. Any thread.
    void ShowStatus(bool show);

    // The current status text and the text the control shows (UI thread).
    std::string StatusText() const;
    QString ShownText() const;

    // Cancel, Escape and the window menu's Close: the host's cancel; the window stays.
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplyText(const QString& text);
    void UpdateCaption();
    void CentreOnScreen();

    HWND m_parentWindow;
    QLabel* m_text = nullptr;
    QPushButton* m_cancel = nullptr;
    QString m_caption;
    bool m_exists = false;
    mutable std::mutex m_lock;  // m_statusText and m_exists, read by other threads
    QString m_statusText;
    CServiceClient m_service;
    // How the user asked for the cancel that reject() carries out (for the log).
    const char* m_cancelBy = nullptr;
};
