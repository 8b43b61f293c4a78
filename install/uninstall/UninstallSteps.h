#pragma once
// The steps of UninstInitialize, one function each. None reports failure: the uninstall goes on
// with the next step whatever one gave.

#include <string>

class CHookLibrary;

namespace qv::uninstall {

inline constexpr const char* kCannotUninstallText =
    "Cannot uninstall Quorvex while it is running. Please shut it down and try again.";
inline constexpr const char* kCannotUninstallCaption = "Cannot Uninstall";
inline constexpr const char* kDataSourceName = "Quorvex";
inline constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* kLogonEntry = "ZQKSocketOrder";

// Whether the host's background window exists (in this process or published by another).
bool IsHostRunning();

// In the installation folder named by "Install Directory" (nothing when the value is missing or
// empty): empties and removes "Messages/Body", "Messages/Incoming" and "Messages", in this order,
// then deletes the log and the other files Quorvex leaves there (kLeftoverFiles). Only files are
// deleted from the folders (a symbolic link is deleted itself, never followed), so a folder that
// holds a subfolder stays. Paths are built from the folder; the current folder is never changed.
void RemoveMessagesAndLeftovers();

// Deletes HKEY_LOCAL_MACHINE "Software\Zantor\Quorvex" with everything below it.
void RemoveProductKey();

// Uninstalls the socket hook when the library says it is installed, then unloads the library.
void RemoveSocketHook(CHookLibrary& hook);

// Deletes the value kLogonEntry of HKEY_LOCAL_MACHINE kRunKey.
void RemoveLogonEntry();

// Empties the folder of its files and removes it; a missing folder is skipped.
void RemoveFolderOfFiles(const std::string& folder);

} // namespace qv::uninstall
