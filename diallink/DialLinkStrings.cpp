#include "diallink/DialLinkStrings.h"

#include "platform/resources/Resources.h"

namespace qv::diallink {
namespace {

constexpr UINT kFirstStateString = 102;
constexpr UINT kFirstPausedString = 126;
constexpr UINT kConnectedString = 130;
constexpr UINT kDisconnectedString = 131;
constexpr UINT kUnknownStateString = 132;
constexpr DWORD kLastRunningState = RASCS_SubEntryDisconnected;
constexpr DWORD kLastPausedState = RASCS_PasswordExpired;

const StringTableEntry kStrings[] = {
    {102, "Opening the port..."},
    {103, "The port is open."},
    {104, "Connecting the device..."},
    {105, "The device is connected."},
    {106, "All devices are connected."},
    {107, "Verifying the user name and password..."},
    {108, "Authentication in progress..."},
    {109, "Retrying the authentication..."},
    {110, "The server asked to call back."},
    {111, "The server asked for a new password."},
    {112, "Registering on the network..."},
    {113, "Measuring the link speed..."},
    {114, "The authentication was acknowledged."},
    {115, "Authenticating again..."},
    {116, "Authenticated."},
    {117, "Preparing for the call back..."},
    {118, "Waiting for the modem to reset..."},
    {119, "Waiting for the call back..."},
    {120, "The network protocols are set up."},
    {121, "Starting the authentication..."},
    {122, "The call back is complete."},
    {123, "Logging on to the network..."},
    {124, "A subentry is connected."},
    {125, "A subentry is disconnected."},
    {126, "Waiting for the terminal..."},
    {127, "Waiting for the user name and password..."},
    {128, "Waiting for the call-back number..."},
    {129, "The password has expired."},
    {130, "Connected."},
    {131, "Disconnected."},
    {132, "Unknown connection state."},
};

HINSTANCE Module()
{
    static HINSTANCE module = RegisterStringTable("DialLink", kStrings);
    return module;
}

} // namespace

UINT StateStringId(RASCONNSTATE state)
{
    DWORD value = state;
    if (value <= kLastRunningState)
        return kFirstStateString + value;
    if (value >= RASCS_PAUSED && value <= kLastPausedState)
        return kFirstPausedString + (value - RASCS_PAUSED);
    if (value == RASCS_Connected)
        return kConnectedString;
    if (value == RASCS_Disconnected)
        return kDisconnectedString;
    return kUnknownStateString;
}

std::string LoadDialLinkString(UINT id)
{
    return LoadStringText(Module(), id);
}

} // namespace qv::diallink
