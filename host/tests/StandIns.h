#pragma once
// The tests' side of the stand-in components (StandInControl.h): registering them under the real
// class identifiers in the test's registry store, steering them and reading their journal; and
// the mail accounts and dial-up settings the host's tests need.

#include "mailstore/CAccountRecord.h"
#include "platform/com/Com.h"

#include <string>
#include <vector>

namespace hosttest {

// Registers the stand-in library for every component class and the POP3 fetch plug-in (the
// service "POP3" of Services\Servers), starts a new journal, and makes Remote Access missing
// (the DUN value "RasLibrary" names no library), so no transaction dials.
void RegisterStandIns();
// Removes the class's registration (it is then "not registered").
void UnregisterClass(REFCLSID clsid);
// A REG_DWORD steering value of one stand-in ("Database", "Fetch", ...).
void SetControl(const char* standIn, const char* value, DWORD data);

// Every journal line so far; those that begin with prefix.
std::vector<std::string> Journal();
std::vector<std::string> JournalStartingWith(const std::string& prefix);
// Waits up to timeoutMs for a journal line equal to line.
bool WaitForJournal(const std::string& line, int timeoutMs = 20000);
// Empties the journal.
void ClearJournal();

// A POP3 account of the service "POP3" (server key created), enabled or not.
void AddAccount(const char* server, const char* name, const char* password, bool enabled = true);
// The stored record of an account; a cleared record when it cannot be read.
CAccountRecord ReadAccount(const char* server, const char* name);
// Switches a stored account on or off, keeping its failures (as the console's account list does).
void SetAccountEnabled(const char* server, const char* name, bool enabled);

// The lines of the shared log ("Quorvex log.txt" of the installation folder) that contain text.
std::vector<std::string> LogLinesWith(const std::string& installFolder, const std::string& text);

} // namespace hosttest
