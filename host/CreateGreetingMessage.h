#pragma once
// The welcome message as the service object stores it (IUtility::CreateGreetingMessage).

#include "platform/wintypes.h"

#include <string>

class CDBConnection;

namespace qv::greeting {

// The greeting file beside the running program ("greeting.htm" in its folder); "" when the
// program's folder cannot be found.
std::string DefaultGreetingPath();

// Composes the welcome message from sourcePath (CGreetingMessage) and records it as a message
// ready for the user's mail program: user 1, type 1 (fetched), state 4 (processed). connection
// may be null (a connection for this call). TRUE when the message file and its row are stored;
// FALSE leaves neither, and *why (when given) says what failed.
BOOL CreateGreetingMessageFrom(const std::string& sourcePath, CDBConnection* connection, std::string* why = nullptr);

// The same from DefaultGreetingPath().
BOOL CreateGreetingMessage(CDBConnection* connection, std::string* why = nullptr);

} // namespace qv::greeting
