#pragma once
// The dial-up status window: a small dialog with one line of status text and a Cancel button.
//
// The dialog lives on the Qt application's (GUI) thread; every member may be called from any
// thread and only queues the change there, so a dialling thread never waits for the user
// interface. Make one only where a display exists (qv::window::HasDisplay).

#include <functional>
#include <memory>
#include <string>

class DialStatusWindow {
public:
    // The dialog's object name, by which it can be found among the application's windows.
    static constexpr const char* kObjectName = "DialLinkStatus";
    static constexpr const char* kTitle = "Dial-Up Networking";

    // Makes the dialog, hidden. onCancel runs on the GUI thread when Cancel is pressed (or the
    // dialog is closed); it is never called once this object has been destroyed.
    explicit DialStatusWindow(std::function<void()> onCancel);
    ~DialStatusWindow();
    DialStatusWindow(const DialStatusWindow&) = delete;
    DialStatusWindow& operator=(const DialStatusWindow&) = delete;

    void SetText(const std::string& text);
    // Remembers the active window, then shows the dialog centred and in front.
    void Show();
    // Hides the dialog and gives the focus back to the remembered window.
    void Hide();
    // Hides it after milliseconds unless it is shown again first.
    void HideAfter(int milliseconds);

    // What the owner and the GUI thread share (defined with the code).
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};
