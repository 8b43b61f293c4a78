#pragma once
// Internet shortcut files (".url"): an initialisation file whose section "InternetShortcut"
// names the page in its value "URL".

#include <string>

namespace qv::printworker {

// The address of the shortcut file; empty when the file, the section or the value is missing,
// or the address is longer than kMaxShortcutAddress.
std::string ReadShortcutAddress(const std::string& path);

// True for an "http://" or "https://" address (the scheme in any case) with a host.
bool IsWebAddress(const std::string& address);

// Longest address taken from a shortcut (bytes); longer ones are refused, never cut.
inline constexpr std::size_t kMaxShortcutAddress = 2048;

} // namespace qv::printworker
