#pragma once
// The unique ID that UIDL gives a message: the base name of its message file (the text after
// the last "/" or "\"), each byte outside "!" to "~" replaced by "*", followed by "-" and the
// message's row ID; at most 70 bytes, as RFC 1939 allows.
//
// The row ID makes the ID unique for good: file names alone come back (a name made from the
// tick count repeats after a restart, a temporary name once its file is gone) and two long
// names may share their first 70 bytes, and a mail program that keeps messages on the server
// would then take a new message for one it already has. Row IDs are never used twice, and the
// ID ends with it after the last "-", so two messages never share an ID. The name is cut to make
// room for the row ID.

#include <string>
#include <string_view>

namespace qv::popdepot {

inline constexpr std::size_t kMaxUniqueId = 70;

std::string MakeUniqueId(std::string_view path, long messageId);

} // namespace qv::popdepot
