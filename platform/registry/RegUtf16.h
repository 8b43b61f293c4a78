#pragma once
// UTF-16LE to UTF-8, for importing "Windows Registry Editor Version 5.00" files: such a file is
// usually UTF-16LE as a whole, and its hex(1), hex(2) and hex(7) data hold UTF-16LE text, while
// the store keeps 8-bit text.

#include <string>
#include <string_view>

namespace qv::registry {

// Decodes UTF-16LE code units (a lone last byte is dropped); an unpaired surrogate becomes
// U+FFFD. A zero code unit becomes one zero byte.
[[nodiscard]] std::string Utf16LeToUtf8(std::string_view bytes);

} // namespace qv::registry
