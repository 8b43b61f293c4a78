#pragma once
// "LastCheck" (REG_SZ) under HKEY_LOCAL_MACHINE "Software\Zantor\Quorvex\Services": when mail was
// last checked, as the console shows it. Beside it "LastCheckFailure" (REG_SZ): what the last
// mail check to end did not get done, each account that failed and why ("" when it got all
// mail), as "qvctl checkmail --wait" says it.

#include <ctime>
#include <string>

namespace qv::host {

// The local time as "%I:%M:%S %p %d-%b-%Y" with English month names and AM/PM whatever the
// locale, so the stored text reads the same everywhere (e.g. "08:05:12 AM 15-Dec-2026").
std::string FormatLastCheck(const std::tm& local);
// Writes the current local time; false when the registry refuses.
bool WriteLastCheck();
// Writes "LastCheckFailure"; false when the registry refuses.
bool WriteLastCheckFailure(const std::string& text);

} // namespace qv::host
