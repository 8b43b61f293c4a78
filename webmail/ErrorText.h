#pragma once
// The text of an error number for the web-mail logs: WinInet's text for 12001 to 12175, the
// Winsock text for a Winsock number, else "Unknown error (<number>)". One line.

#include "platform/wintypes.h"

#include <string>

namespace qv::webmail {

std::string ErrorText(DWORD error);

} // namespace qv::webmail
