#pragma once
// The connection attempts the real Remote Access library has started, by handle.
//
// Each attempt runs "nmcli connection up" on a thread of its own, which reports the states it
// reaches through the caller's notification function. A handle is a number that is never used
// twice, so a handle that was hung up is simply not found again. When the library is unloaded,
// attempts still running are stopped and their threads waited for (the connections that are up
// stay up).

#include "diallink/RasApi.h"

#include <string>
#include <utility>
#include <vector>

namespace qv::ras {

struct AttemptState {
    std::string entry;
    RASCONNSTATE state = RASCS_OpenPort;
    DWORD error = PENDING;
};

// Starts connecting entry. An empty password uses what NetworkManager keeps for the entry.
HRASCONN StartAttempt(const std::string& entry, const std::string& password, RASDIALFUNC notifier);
// Copies the attempt's state; false for an unknown handle.
bool ReadAttempt(HRASCONN handle, AttemptState* state);
// Every attempt the library still knows, with its handle.
std::vector<std::pair<HRASCONN, AttemptState>> ListAttempts();
// Stops the attempt, waits for its thread and forgets the handle; false for an unknown handle.
bool EndAttempt(HRASCONN handle, std::string* entry);

// The Remote Access error of an nmcli exit status.
DWORD ErrorOfNmcliStatus(int status);

} // namespace qv::ras
