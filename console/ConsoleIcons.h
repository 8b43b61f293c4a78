#pragma once
// The console's icons and bitmaps by resource number, drawn in code:
//   104 Quorvex (no new mail), 178 new mail, 233 pull failed (the tray icon's states);
//   217 the page-corner logo, 218 the About page's second picture;
//   209 not yet, 225 passed, 226 failed (the connection test's status lights);
//   223 LAN, 224 modem (the connection tab);
//   bitmap 234: the check list's three check images side by side (unchecked, checked,
//   indeterminate), each kCheckImageSize square.
// Needs the Qt GUI application. An unknown number gives a null icon or pixmap.

#include "platform/wintypes.h"

#include <QIcon>
#include <QPixmap>

namespace qv::console {

inline constexpr int kIconSize = 32;
inline constexpr int kCheckImageSize = 13;

enum ConsoleIconId : UINT {
    kIconQuorvex = 104,
    kIconNewMail = 178,
    kIconLogo = 217,
    kIconSecondLogo = 218,
    kIconLan = 223,
    kIconModem = 224,
    kIconLightNotYet = 209,
    kIconLightPassed = 225,
    kIconLightFailed = 226,
    kIconPullFailed = 233,
};
inline constexpr UINT kBitmapCheckImages = 234;

QPixmap ConsoleIconPixmap(UINT id, int size = kIconSize);
QIcon ConsoleIcon(UINT id);
QPixmap ConsoleBitmap(UINT id);

} // namespace qv::console
