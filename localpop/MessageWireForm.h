#pragma once
// The message text as RETR and TOP send it after "+OK": the stored message file, which already
// has the form a POP3 server sends (stuffed lines, CR LF, the end line "\r\n.\r\n").
//
// The file is sent unchanged when it is well formed. A damaged file never leaves the client
// waiting: a file without its end line (truncated, or cut inside the end line) gets one, and
// bytes after the first end line are not sent, since the client would take them for replies.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::popdepot {

// The stored text as it goes on the wire: it ends with exactly one end line, at its end.
std::string WireForm(std::string_view stored);

// The reply text of TOP for a message in wire form (as WireForm gives it): the header with the
// empty line that ends it, the first `lines` lines of the body, and the line ".". A message
// without an empty line is all header.
std::string TopOfMessage(std::string_view wire, std::size_t lines);

} // namespace qv::popdepot
