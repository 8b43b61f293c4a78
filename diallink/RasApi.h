#pragma once
// The Remote Access interface: the records, connection states, error numbers and functions of a
// Remote Access library, in the narrow ("A") forms DialLink calls.
//
// DialLink never links a Remote Access library: it loads one by name at run time and looks every
// function up by its name ("RasDialA", ...), so that it still works, doing nothing, where no such
// library is present. Two libraries implement this header: RasApi (the real one, over
// NetworkManager) and a scripted stand-in used by the tests.
//
// Conventions shared by every function: the result is 0 on success or an error number (one of
// the Remote Access numbers 600 to 753 below, or a Win32 number such as ERROR_INVALID_HANDLE);
// records carry their own size in dwSize, which the caller sets before the call; a list that does
// not fit the caller's buffer gives ERROR_BUFFER_TOO_SMALL with the bytes needed in *cb. Every
// function may be called from any thread. A connection handle stays a harmless number after its
// connection is hung up: using it again gives ERROR_INVALID_HANDLE.

#include "platform/wintypes.h"

// Lengths of the text fields, without the terminator.
constexpr int RAS_MaxEntryName = 256;
constexpr int RAS_MaxDeviceType = 16;
constexpr int RAS_MaxDeviceName = 128;
constexpr int RAS_MaxPhoneNumber = 128;
constexpr int RAS_MaxCallbackNumber = RAS_MaxPhoneNumber;
constexpr int UNLEN = 256;
constexpr int PWLEN = 256;
constexpr int DNLEN = 15;

struct RasConnection;
using HRASCONN = RasConnection*;

// Where a connection attempt stands. The paused states need an answer from the caller; the done
// states end the attempt.
enum RASCONNSTATE : DWORD {
    RASCS_OpenPort = 0,
    RASCS_PortOpened,
    RASCS_ConnectDevice,
    RASCS_DeviceConnected,
    RASCS_AllDevicesConnected,
    RASCS_Authenticate,
    RASCS_AuthNotify,
    RASCS_AuthRetry,
    RASCS_AuthCallback,
    RASCS_AuthChangePassword,
    RASCS_AuthProject,
    RASCS_AuthLinkSpeed,
    RASCS_AuthAck,
    RASCS_ReAuthenticate,
    RASCS_Authenticated,
    RASCS_PrepareForCallback,
    RASCS_WaitForModemReset,
    RASCS_WaitForCallback,
    RASCS_Projected,
    RASCS_StartAuthentication,
    RASCS_CallbackComplete,
    RASCS_LogonNetwork,
    RASCS_SubEntryConnected,
    RASCS_SubEntryDisconnected,

    RASCS_PAUSED = 0x1000,
    RASCS_Interactive = RASCS_PAUSED,
    RASCS_RetryAuthentication,
    RASCS_CallbackSetByCaller,
    RASCS_PasswordExpired,

    RASCS_DONE = 0x2000,
    RASCS_Connected = RASCS_DONE,
    RASCS_Disconnected,
};

// An entry (a connection profile) of the phonebook.
struct RASENTRYNAMEA {
    DWORD dwSize;
    char szEntryName[RAS_MaxEntryName + 1];
};
// Records are laid out as the system's own: an entry name record takes 264 bytes.
static_assert(sizeof(RASENTRYNAMEA) == 264);

// A connection that is up or being made.
struct RASCONNA {
    DWORD dwSize;
    HRASCONN hrasconn;
    char szEntryName[RAS_MaxEntryName + 1];
    char szDeviceType[RAS_MaxDeviceType + 1];
    char szDeviceName[RAS_MaxDeviceName + 1];
};

// The state of one connection: dwError is 0, PENDING while the attempt goes on, or the error
// that ended it.
struct RASCONNSTATUSA {
    DWORD dwSize;
    RASCONNSTATE rasconnstate;
    DWORD dwError;
    char szDeviceType[RAS_MaxDeviceType + 1];
    char szDeviceName[RAS_MaxDeviceName + 1];
};

// What a dial needs. szEntryName selects the entry; an empty szPassword means "the password the
// Remote Access library keeps for the entry".
struct RASDIALPARAMSA {
    DWORD dwSize;
    char szEntryName[RAS_MaxEntryName + 1];
    char szPhoneNumber[RAS_MaxPhoneNumber + 1];
    char szCallbackNumber[RAS_MaxCallbackNumber + 1];
    char szUserName[UNLEN + 1];
    char szPassword[PWLEN + 1];
    char szDomain[DNLEN + 1];
};

// Options of a dial; DialLink passes none.
struct RASDIALEXTENSIONS;

// The notification function of notifier type 0: called, on a thread of the library, with
// WM_RASDIALEVENT, each state the attempt reaches and its error (0 while all is well).
using RASDIALFUNC = void (*)(UINT message, RASCONNSTATE state, DWORD error);
constexpr UINT WM_RASDIALEVENT = 0xCCCD;

// Remote Access error numbers: the range, and the numbers the system names.
constexpr DWORD RASBASE = 600;
constexpr DWORD PENDING = 600;                              // the attempt is still going on
constexpr DWORD ERROR_INVALID_PORT_HANDLE = 601;
constexpr DWORD ERROR_BUFFER_TOO_SMALL = 603;
constexpr DWORD ERROR_PORT_NOT_CONNECTED = 606;
constexpr DWORD ERROR_PORT_DISCONNECTED = 619;              // the line dropped while connecting
constexpr DWORD ERROR_CANNOT_OPEN_PHONEBOOK = 621;
constexpr DWORD ERROR_CANNOT_FIND_PHONEBOOK_ENTRY = 623;
constexpr DWORD ERROR_DISCONNECTION = 628;
constexpr DWORD ERROR_REMOTE_DISCONNECTION = 629;
constexpr DWORD ERROR_USER_DISCONNECTION = 631;
constexpr DWORD ERROR_INVALID_SIZE = 632;
constexpr DWORD ERROR_PORT_NOT_AVAILABLE = 633;
constexpr DWORD ERROR_UNKNOWN = 635;
constexpr DWORD ERROR_REQUEST_TIMEOUT = 638;
constexpr DWORD ERROR_NO_CONNECTION = 668;
constexpr DWORD ERROR_LINE_BUSY = 676;
constexpr DWORD ERROR_VOICE_ANSWER = 677;
constexpr DWORD ERROR_NO_ANSWER = 678;
constexpr DWORD ERROR_NO_CARRIER = 679;
constexpr DWORD ERROR_NO_DIALTONE = 680;
constexpr DWORD ERROR_AUTHENTICATION_FAILURE = 691;
constexpr DWORD ERROR_TOO_MANY_LINE_ERRORS = 715;
constexpr DWORD ERROR_PPP_TIMEOUT = 718;
constexpr DWORD ERROR_HANGUP_FAILED = 753;
constexpr DWORD RASBASEEND = 753;

// The functions a Remote Access library exports (C names, looked up by name). The libraries are
// built with hidden symbols; these alone are visible.
#define QV_RAS_EXPORT __attribute__((visibility("default")))

extern "C" {

// Starts connecting the entry of params (phonebook: null for the system's own). With notifier
// type 0 and a notifier, returns at once and reports the states through it; *connection gets the
// handle also when an error is returned after it was made (hang it up then).
QV_RAS_EXPORT DWORD RasDialA(RASDIALEXTENSIONS* extensions, const char* phonebook, RASDIALPARAMSA* params,
               DWORD notifierType, void* notifier, HRASCONN* connection);
// Ends the connection (or the attempt) and forgets its handle.
QV_RAS_EXPORT DWORD RasHangUpA(HRASCONN connection);
QV_RAS_EXPORT DWORD RasGetConnectStatusA(HRASCONN connection, RASCONNSTATUSA* status);
// Fills params for the entry named in params->szEntryName; *passwordSaved is TRUE when the
// library itself keeps what the entry needs to log on (then szPassword stays empty: a kept
// password is never handed out).
QV_RAS_EXPORT DWORD RasGetEntryDialParamsA(const char* phonebook, RASDIALPARAMSA* params, BOOL* passwordSaved);
// The connections that are up or being made; cb: in, the buffer's bytes; out, the bytes used
// or needed.
QV_RAS_EXPORT DWORD RasEnumConnectionsA(RASCONNA* connections, DWORD* cb, DWORD* count);
// The phonebook's entries (reserved: null; phonebook: null for the system's own).
QV_RAS_EXPORT DWORD RasEnumEntriesA(const char* reserved, const char* phonebook, RASENTRYNAMEA* entries, DWORD* cb,
                      DWORD* count);
// The text of a Remote Access error number (600 to 753); ERROR_INVALID_PARAMETER for others.
QV_RAS_EXPORT DWORD RasGetErrorStringA(UINT error, char* text, DWORD size);

// Not one of the system's Remote Access functions, and optional: a library may export it to say
// whether it can dial on this machine at all (FALSE where what it dials through is not
// installed). DialLink takes a library without it as one that can dial.
QV_RAS_EXPORT BOOL RasCanDial();

} // extern "C"

using PFN_RasDialA = decltype(&RasDialA);
using PFN_RasHangUpA = decltype(&RasHangUpA);
using PFN_RasGetConnectStatusA = decltype(&RasGetConnectStatusA);
using PFN_RasGetEntryDialParamsA = decltype(&RasGetEntryDialParamsA);
using PFN_RasEnumConnectionsA = decltype(&RasEnumConnectionsA);
using PFN_RasEnumEntriesA = decltype(&RasEnumEntriesA);
using PFN_RasGetErrorStringA = decltype(&RasGetErrorStringA);
using PFN_RasCanDial = decltype(&RasCanDial);
