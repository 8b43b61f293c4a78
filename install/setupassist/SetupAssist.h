#pragma once
// The exports of SetupAssist (libSetupAssist.so), which the installer calls from its scripts.
// Results are 1 (or non-zero) for success and 0 for failure unless said otherwise.

#include "platform/registry/Registry.h"
#include "platform/wintypes.h"

#define QV_SETUP_EXPORT extern "C" __attribute__((visibility("default")))

// Fills the installer's country list: the country names, then "<other>"; selects "United States".
// When "<other>" cannot be added: a warning box "Could not add string to combo box" and 0.
// combo is any window that takes the combo-box messages of ComboBox.h (for a Qt combo box, see
// qv::setup::ComboBoxWindow).
QV_SETUP_EXPORT int LoadCountryCombo(HWND combo);
// Fills the access-type list: "Home", "Work", "Mobile", "School", "Other"; selects "Work". When
// "Other" cannot be added: a warning box "Could not add string to access list" and 0.
QV_SETUP_EXPORT int LoadAccessCombo(HWND combo);

// The REG_SZ "Path" of HKEY_LOCAL_MACHINE "SOFTWARE\Zantor\Quorvex\2.0" into buffer (200 bytes).
QV_SETUP_EXPORT int QuorvexRegistry(char* buffer);
// Reads the value into buffer (size bytes): 1 only when it was read, is a REG_SZ and ends within
// the buffer. buffer is left empty otherwise.
QV_SETUP_EXPORT int GetSzFromReg(HKEY root, const char* subkey, const char* value, char* buffer, DWORD size);

// The free bytes that a user may write on the file system holding path (a path that does not exist
// yet counts by its nearest existing folder), at most 0xFFFFFFFF. 0 with *bytes = 0 when it
// cannot be found.
QV_SETUP_EXPORT int GetDiskFree(const char* path, DWORD* bytes);

// REG_SZ name = value in HKEY_LOCAL_MACHINE "SOFTWARE\Zantor\Quorvex\UserInfo"; the key must
// exist. 0 when it does not or the value cannot be written.
QV_SETUP_EXPORT int SetRegistryString(const char* name, const char* value);
// REG_SZ name = value in HKEY_LOCAL_MACHINE "SOFTWARE\Microsoft\Windows\CurrentVersion\RunOnce";
// the key must exist. 0 when it does not or the value cannot be written.
QV_SETUP_EXPORT int SetRunOnce(const char* name, const char* value);

// The running kernel's version (uname's release "major.minor.build..."), one number written
// with "%ld" into buffer (at most 12 bytes). 1, or 0 (nothing written) when it cannot be read.
QV_SETUP_EXPORT int GetOSMajor(char* buffer);
QV_SETUP_EXPORT int GetOSMinor(char* buffer);
QV_SETUP_EXPORT int GetOSBuildNumber(char* buffer);

// 1 when the relay's background window exists (from its start, splash included), else 0.
QV_SETUP_EXPORT int CheckIfRunning();
