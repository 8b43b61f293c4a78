#pragma once
// The local POP3 server's log-on check: a user name and password are accepted only when some
// account record of any mail service and server (enabled or not) has exactly that name and that
// password, byte for byte and case-sensitive. "localhost" and every other name go through the
// same check; an empty password never logs on.

#include <string_view>

namespace qv::popdepot {

[[nodiscard]] bool CheckAccountLogon(std::string_view user, std::string_view password);

} // namespace qv::popdepot
