#pragma once
// Why the check of an account failed, in words a user can act on, from the Win32 error number
// its pull ended with (a POP3 log-on refused, a connection refused, a secure connection that
// could not be made, ...).

#include <string>

namespace qv::host {

// "the server refused the password", "the connection was refused", ...; for a number without
// words of its own, the system's text of it, or "error <n>". No full stop at the end.
std::string AccountFailureText(long code);

} // namespace qv::host
