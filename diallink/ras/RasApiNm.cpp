// The real Remote Access library: the phonebook is NetworkManager's list of connection profiles
// and a dial is "nmcli connection up" of one of them. Where nmcli is not installed, the
// phonebook is empty and nothing can be dialled.

#include "diallink/RasApi.h"

#include "diallink/ras/NmConnections.h"
#include "diallink/ras/NmProfiles.h"
#include "diallink/ras/NmcliProcess.h"
#include "diallink/ras/RasErrorText.h"
#include "diallink/ras/RasLists.h"

#include <algorithm>
#include <chrono>
#include <thread>

using namespace qv::ras;

namespace {

// How often a dial without a notification function looks at its attempt.
constexpr std::chrono::milliseconds kSyncDialPoll{100};

const NmProfile* FindByName(const std::vector<NmProfile>& profiles, const std::string& name)
{
    auto it = std::find_if(profiles.begin(), profiles.end(), [&](const NmProfile& p) { return p.name == name; });
    return it == profiles.end() ? nullptr : &*it;
}

// The entry that dial parameters name, after checking the record; 0 or the error.
DWORD EntryOf(const char* phonebook, const RASDIALPARAMSA* params, std::string* entry)
{
    if (params->dwSize != sizeof(RASDIALPARAMSA))
        return ERROR_INVALID_SIZE;
    if (phonebook)
        return ERROR_CANNOT_OPEN_PHONEBOOK;
    *entry = FieldText(params->szEntryName);
    return entry->empty() ? ERROR_CANNOT_FIND_PHONEBOOK_ENTRY : 0;
}

bool Finished(const AttemptState& state)
{
    return state.state == RASCS_Connected || state.error != PENDING;
}

// A dial without a notification function returns when the attempt has ended.
DWORD WaitForAttempt(HRASCONN handle)
{
    for (;;) {
        AttemptState state;
        if (!ReadAttempt(handle, &state))
            return static_cast<DWORD>(ERROR_INVALID_HANDLE);
        if (Finished(state))
            return state.state == RASCS_Connected ? 0 : state.error;
        std::this_thread::sleep_for(kSyncDialPoll);
    }
}

} // namespace

extern "C" {

DWORD RasDialA(RASDIALEXTENSIONS*, const char* phonebook, RASDIALPARAMSA* params, DWORD notifierType,
               void* notifier, HRASCONN* connection)
{
    if (!params || !connection || (notifier && notifierType != 0))
        return static_cast<DWORD>(ERROR_INVALID_PARAMETER);
    *connection = nullptr;
    std::string entry;
    if (DWORD error = EntryOf(phonebook, params, &entry))
        return error;
    *connection = StartAttempt(entry, FieldText(params->szPassword), reinterpret_cast<RASDIALFUNC>(notifier));
    return notifier ? 0 : WaitForAttempt(*connection);
}

DWORD RasHangUpA(HRASCONN connection)
{
    std::string entry;
    if (!EndAttempt(connection, &entry))
        return static_cast<DWORD>(ERROR_INVALID_HANDLE);
    // Stopping nmcli does not stop NetworkManager's own activation: take the profile down.
    int status = RunNmcli({"connection", "down", "id", entry});
    bool done = status == 0 || status == kNmcliNotRun || ErrorOfNmcliStatus(status) == ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    return done ? 0 : ERROR_HANGUP_FAILED;
}

DWORD RasGetConnectStatusA(HRASCONN connection, RASCONNSTATUSA* status)
{
    if (!status)
        return static_cast<DWORD>(ERROR_INVALID_PARAMETER);
    if (status->dwSize != sizeof(RASCONNSTATUSA))
        return ERROR_INVALID_SIZE;
    AttemptState attempt;
    if (!ReadAttempt(connection, &attempt))
        return static_cast<DWORD>(ERROR_INVALID_HANDLE);
    status->rasconnstate = attempt.state;
    status->dwError = attempt.error;
    status->szDeviceType[0] = status->szDeviceName[0] = '\0';
    if (attempt.state != RASCS_Connected)
        return 0;
    // Once up, the connection is what NetworkManager says it is now.
    int listed = 0;
    std::vector<NmProfile> active = ListActive(&listed);
    const NmProfile* profile = FindByName(active, attempt.entry);
    if (profile) {
        CopyField(status->szDeviceType, profile->type);
        CopyField(status->szDeviceName, profile->device);
    } else if (listed == 0) {
        status->rasconnstate = RASCS_Disconnected;
    }
    return 0;
}

DWORD RasGetEntryDialParamsA(const char* phonebook, RASDIALPARAMSA* params, BOOL* passwordSaved)
{
    if (!params || !passwordSaved)
        return static_cast<DWORD>(ERROR_INVALID_PARAMETER);
    std::string entry;
    if (DWORD error = EntryOf(phonebook, params, &entry))
        return error;
    int status = 0;
    if (!FindByName(ListProfiles(&status), entry))
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    NmLogon logon;
    status = ReadLogon(entry, &logon);
    if (status != 0)
        return ErrorOfNmcliStatus(status);
    RASDIALPARAMSA filled{};
    filled.dwSize = sizeof filled;
    CopyField(filled.szEntryName, entry);
    CopyField(filled.szUserName, logon.userName);
    *params = filled;
    *passwordSaved = logon.passwordKept ? TRUE : FALSE;
    return 0;
}

DWORD RasEnumConnectionsA(RASCONNA* connections, DWORD* cb, DWORD* count)
{
    int status = 0;
    std::vector<NmProfile> active = ListActive(&status);
    if (status != 0 && status != kNmcliNotRun)
        return ERROR_PORT_NOT_AVAILABLE;
    std::vector<std::pair<HRASCONN, AttemptState>> attempts = ListAttempts();
    auto handleOf = [&](const std::string& entry) -> HRASCONN {
        for (const auto& [handle, state] : attempts) {
            if (state.entry == entry)
                return handle;
        }
        return nullptr;
    };
    std::vector<RASCONNA> records;
    for (const NmProfile& profile : active)
        records.push_back(ConnectionRecord(handleOf(profile.name), profile.name, profile.type, profile.device));
    // Attempts still being made are connections too, before NetworkManager lists them.
    for (const auto& [handle, state] : attempts) {
        if (!FindByName(active, state.entry) && state.error == PENDING)
            records.push_back(ConnectionRecord(handle, state.entry, "", ""));
    }
    return HandOutList(records, connections, cb, count);
}

DWORD RasEnumEntriesA(const char*, const char* phonebook, RASENTRYNAMEA* entries, DWORD* cb, DWORD* count)
{
    if (phonebook)
        return ERROR_CANNOT_OPEN_PHONEBOOK;
    int status = 0;
    std::vector<NmProfile> profiles = ListProfiles(&status);
    if (status != 0 && status != kNmcliNotRun)
        return ERROR_CANNOT_OPEN_PHONEBOOK;
    std::vector<RASENTRYNAMEA> records;
    for (const NmProfile& profile : profiles)
        records.push_back(EntryRecord(profile.name));
    return HandOutList(records, entries, cb, count);
}

DWORD RasGetErrorStringA(UINT error, char* text, DWORD size)
{
    return ErrorText(error, text, size);
}

// Dialling is "nmcli connection up": without nmcli nothing can be dialled.
BOOL RasCanDial()
{
    return NmcliInstalled() ? TRUE : FALSE;
}

} // extern "C"
