#pragma once
// The splash picture shown while the host starts its components, only where there is a display
// (with none, the relay starts as it does hidden). The picture is drawn in code: a plain panel
// with the product's name.

#include <memory>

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
};
