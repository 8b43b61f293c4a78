#pragma once
// Byte-text helpers shared by the host's welcome message and the web-mail message builder.
// They work on bytes and know only ASCII: no code page, no allocation beyond their result.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::text {

// Position of needle in text at or after from, ignoring ASCII case; npos when absent.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from = 0);

// Base64 (RFC 2045 alphabet and padding), 57 input bytes per line, each line ended by CR LF.
std::string Base64Lines(std::string_view bytes);

} // namespace qv::text
