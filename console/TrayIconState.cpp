#include "console/TrayIconState.h"

#include "console/ConsoleIcons.h"
#include "console/ConsoleStrings.h"

#include <cstdio>

namespace qv::console {

namespace {

constexpr const char* kErrorTip = "Error";

std::string CutTip(std::string tip)
{
    if (tip.size() > kMaxTipLength)
        tip.resize(kMaxTipLength);
    return tip;
}

} // namespace

TrayView TrayIconState::CountView(long unreadCount)
{
    if (unreadCount <= 0)
        return {kIconQuorvex, CutTip(LoadConsoleString(kStrProductName))};
    if (unreadCount == 1)
        return {kIconNewMail, CutTip(LoadConsoleString(kStrOneNewMessage))};
    const std::string format = LoadConsoleString(kStrManyNewMessages);
    char tip[256];
    std::snprintf(tip, sizeof tip, format.c_str(), static_cast<int>(unreadCount));
    return {kIconNewMail, CutTip(tip)};
}

TrayView TrayIconState::ErrorView()
{
    m_errorShown = true;
    m_blinkPhase = !m_blinkPhase;
    return {m_blinkPhase ? kIconPullFailed : kIconQuorvex, kErrorTip};
}

TrayView TrayIconState::Start(bool pullFailed, long unreadCount)
{
    if (pullFailed) {
        m_errorShown = true;
        return {kIconPullFailed, kErrorTip};
    }
    m_lastCount = unreadCount;
    return CountView(unreadCount);
}

TrayIconState::Refresh TrayIconState::Tick(bool hostKnown, bool pullFailed, long unreadCount)
{
    if (hostKnown && pullFailed)
        return {true, false, ErrorView()};
    const long count = hostKnown ? unreadCount : 0;
    if (count == m_lastCount && !m_errorShown)
        return {};
    m_errorShown = false;
    m_lastCount = count;
    return {true, count > 0, CountView(count)};
}

TrayView TrayIconState::NoNewMailView() const
{
    return CountView(0);
}

} // namespace qv::console
