#pragma once
// DialLink's string table: the texts of the connection states (strings 102 to 132).

#include "diallink/RasApi.h"

#include <string>

namespace qv::diallink {

// The string number of a connection state: 0 to 23 give 102 to 125, the paused states 126 to
// 129, connected 130, disconnected 131, any other state 132.
UINT StateStringId(RASCONNSTATE state);

// The text of string id of DialLink's table ("" when there is none).
std::string LoadDialLinkString(UINT id);

} // namespace qv::diallink
