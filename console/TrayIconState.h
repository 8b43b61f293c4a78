#pragma once
// What the tray icon shows, decided from the host's unread count and pull-failed flag: the
// start-up view, each 4-second refresh, and the no-new-mail view after the mail program was
// started. Pure state, so the rules are testable without a notification area.
//
//   no unread message      icon 104, tip "Quorvex"
//   one unread message     icon 178, tip "You have 1 new message"
//   n > 1 unread messages  icon 178, tip "You have n new messages"
//   last pull failed       icons 233 and 104 in turn, tip "Error"

#include "platform/wintypes.h"

#include <string>

namespace qv::console {

// The tip holds at most 63 characters.
inline constexpr std::size_t kMaxTipLength = 63;

struct TrayView {
    UINT icon = 0;
    std::string tip;

    friend bool operator==(const TrayView&, const TrayView&) = default;
};

class TrayIconState {
public:
    struct Refresh {
        bool update = false;     // the icon changes to view
        bool playSound = false;  // the new-mail sound plays (a change to a non-zero count)
        TrayView view;
    };

    // The view at start-up: the error view when the last pull failed, otherwise the count's
    // view (the count becomes the last count shown).
    TrayView Start(bool pullFailed, long unreadCount);
    // One tick of the refresh timer. hostKnown false reads as count 0 without a failed pull.
    Refresh Tick(bool hostKnown, bool pullFailed, long unreadCount);
    // The no-new-mail view, shown at once when the mail program starts; the last count shown is
    // kept, so the view stays until the count changes.
    TrayView NoNewMailView() const;

    long LastCount() const { return m_lastCount; }
    bool ErrorShown() const { return m_errorShown; }

    // The view of a count (0, 1 or more).
    static TrayView CountView(long unreadCount);

private:
    TrayView ErrorView();

    long m_lastCount = 0;
    bool m_errorShown = false;
    bool m_blinkPhase = false;
};

} // namespace qv::console
