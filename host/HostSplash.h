#pragma once
// The splash picture shown while the host starts its components, only where there is a display
// (with none, the relay starts as it does hidden). The picture is drawn in code: a plain panel
// with the product's name. It goes when the start-up ends, or as soon as the program shows a
// window of its own before that (the set-up wizard, a message box): it never stands under one.

#include <memory>

class QObject;
class QSplashScreen;

class HostSplash {
public:
    // Shows the picture centred on the screen when the process has a display; otherwise the
    // object shows nothing.
    HostSplash();
    ~HostSplash();
    HostSplash(const HostSplash&) = delete;
    HostSplash& operator=(const HostSplash&) = delete;

    void Hide();
    bool IsShown() const;

private:
    std::unique_ptr<QSplashScreen> m_screen;
    std::unique_ptr<QObject> m_watcher; // hides the picture when another window shows
};
