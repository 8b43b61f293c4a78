#pragma once
// Key and value names: how they compare, how a key path splits, and the names of the roots.
// Names compare with ASCII case folding only; bytes above 127 compare as they are.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::registry {

[[nodiscard]] bool NameEquals(std::string_view a, std::string_view b);
// The order subkeys enumerate in: case-insensitive, byte by byte.
[[nodiscard]] bool NameLess(std::string_view a, std::string_view b);

// Splits "A\\B\\C" into its names. Empty names (a doubled, leading or trailing backslash) are
// skipped, so "Software\\" and "Software" name the same key.
[[nodiscard]] std::vector<std::string> SplitKeyPath(std::string_view path);

// A key or value name the store file can hold: no line break in it.
[[nodiscard]] bool StorableName(std::string_view name);

// The four roots, in enumeration order.
inline constexpr std::array<std::string_view, 4> kRootNames = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};

// The canonical root name for a full root name in any case or its short form (HKCR, HKCU,
// HKLM, HKU); nothing when it names no root.
[[nodiscard]] std::optional<std::string_view> CanonicalRootName(std::string_view name);

} // namespace qv::registry
