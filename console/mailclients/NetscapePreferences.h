#pragma once
// Looking up one preference in a Netscape preferences file (prefs.js), whose lines have the form
//   user_pref("name", "value");
// The file is outside input: lines are read with a fixed limit and only split at quotes.

#include <optional>
#include <string>

namespace qv::console {

// The longest part of a line that is looked at (the rest of a longer line is dropped).
inline constexpr std::size_t kPreferenceLineLength = 255;

// The value of the last line that mentions name anywhere and has a fourth piece when split at
// double quotes (empty pieces skipped); "" when no line has one. A fourth piece that stands
// outside quotes (the value was "") gives "". No value when the file cannot be opened.
std::optional<std::string> LookUpPreference(const std::string& path, const std::string& name);

} // namespace qv::console
