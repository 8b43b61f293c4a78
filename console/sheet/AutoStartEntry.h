#pragma once
// "Start automatically at system startup": the user's autostart entry of the desktop (the XDG
// autostart file "quorvex.desktop" in $XDG_CONFIG_HOME/autostart, or ~/.config/autostart),
// which starts the running Quorvex program, from its own folder, when the user logs in to the
// desktop. Quorvex starts automatically exactly while the entry is there.

#include <string>

namespace qv::console {

std::string AutoStartEntryPath();

// The entry exists (and is not one the user switched off with Hidden=true).
bool IsAutoStartOn();

// Writes the entry for the running program (on) or removes it (off). False, with the reason in
// *why, when the file cannot be written or removed.
bool SetAutoStart(bool on, std::string* why);

// The entry's text for a program: its Exec line quotes the path as the desktop entry format
// asks.
std::string AutoStartEntryText(const std::string& program);

} // namespace qv::console
