#pragma once
// Mail stored the way the relay stores it, for the tests of the components that work on parsed
// mail: a message file in the Incoming folder, its Message row, and the real Message Driver's
// parse of it.

#include "mailstore/CMsg.h"

#include <string>

class CDBConnection;

namespace qv::test {

// The text with every bare LF made CR LF.
std::string Crlf(const std::string& text);

// Stores the message text as a fetcher does: a message file in the Incoming folder and a
// Message row of user 1 in state 1 (new). The row's ID.
long StoreFetchedMail(const std::string& text, CDBConnection* connection, eMessageType type = eTypeFetched);

// Stores the message text as user 1's fetched mail and parses it; the Message row's ID. The
// row is in state 2 (parsed) unless the parse failed, which fails the test.
long StoreParsedMail(const std::string& text, CDBConnection* connection);

} // namespace qv::test
