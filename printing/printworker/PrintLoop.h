#pragma once
// The print loop: every message of user 1 in state 3 (chosen for printing), and in each every
// stored part that has neither a Content-ID nor a Content-Location (those belong to an HTML
// page, which prints them). Each message is marked printed as soon as its parts are with the
// print system (PrintRecord.h): it moves on to the user's mail program, also when its parts
// could not be printed, so that a relay that ends in the middle of the loop prints again only
// the message it had in hand. The host moves on whatever could not be marked.

#include <string>
#include <vector>

class CDBConnection;

namespace qv::printworker {

// Runs the loop until the messages end or the run flag is cleared. 0, or 1 when a part's
// printer stopped the loop (the run flag was cleared during a print).
int PrintAll();

// The names of the stored files of the message's parts (of all its headers) that lie in folder:
// the files that its HTML parts may load.
std::vector<std::string> MessageFilesIn(CDBConnection& connection, long messageID, const std::string& folder);

} // namespace qv::printworker
