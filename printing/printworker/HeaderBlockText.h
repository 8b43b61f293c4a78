#pragma once
// What the header block of a printed message shows: the date it was sent, its From, To and Cc
// addresses and its subject, read from the stored header and decoded for printing.

#include "mailstore/CEMailAddressType.h"

#include <string>
#include <vector>

class CDBConnection;
class CEMailHeader;

namespace qv::printworker {

struct HeaderBlockText {
    std::u16string sent; // empty when the header has no date
    std::vector<std::u16string> from;
    std::vector<std::u16string> to;
    std::vector<std::u16string> cc;
    std::u16string subject;
};

// Reads the block of a stored header through the caller's connection (which stays open).
HeaderBlockText ReadHeaderBlock(CEMailHeader& header, CDBConnection* connection);
// The block of the current message (MessageContext.h); an empty block when there is none.
HeaderBlockText CurrentHeaderBlock();

// The header's addresses of one kind in stored order, each as FormatAddress gives it. An
// address with neither a display name nor an address ends the list.
std::vector<std::u16string> ReadAddresses(CEMailHeader& header, EMailAddressType kind, CDBConnection* connection);

// "name (address)" when both are present, else whichever is.
std::u16string FormatAddress(const std::u16string& name, const std::u16string& address);

// The sending time (seconds since 1 January 1970) in local time as the user's long date, a blank
// and the user's time; empty for 0 and -1.
std::u16string FormatSentDate(long seconds);

} // namespace qv::printworker
