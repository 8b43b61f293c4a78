#pragma once
// The local POP3 server's texts: its string table (the replies it sends and a few log texts).
// A %s in a reply is the client's argument or command word as the client wrote it; a %d is a
// number.

#include "platform/wintypes.h"

#include <string>

namespace qv::popdepot {

enum PopDepotString : UINT {
    kStrSocketsFailed = 101,    // "Windows sockets initialization failed."
    kStrIdleTimeout = 102,      // "-ERR POP3 server abnormal shutdown: Timeout waiting for client command."
    kStrReady = 103,            // "+OK POP3 server ready."
    kStrNotSupported = 104,     // "-ERR Command %s not supported."
    kStrBye = 105,              // "+OK POP3 server breaking connection."
    kStrTooManyArgs = 106,      // "-ERR Too many arguments for " (the command word follows)
    kStrUnknownCommand = 107,   // "-ERR Unknown command: \"%s\"."
    kStrOk = 108,               // "+OK"
    kStrSendPass = 109,         // "+OK Please send PASS command."
    kStrInUse = 110,            // "-ERR %s mailbox already in use. "
    kStrNoMessages = 111,       // "+OK No messages in mailbox."
    kStrOneMessage = 112,       // "+OK 1 message."
    kStrMessages = 113,         // "+OK %d messages."
    kStrTwoNumbers = 114,       // "%d %d"
    kStrDeleted = 115,          // "+OK Message %s deleted."
    kStrIsDeleted = 116,        // "-ERR Message %s has been deleted."
    kStrNotFound = 117,         // "-ERR Message %s not found."
    kStrReadyFor = 118,         // "+OK %d messages ready for %s."
    kStrUnknownUser = 119,      // "-ERR Unknown user."
    kStrNeedUser = 120,         // "-ERR Invalid command; valid commands: USER, QUIT."
    kStrNeedPass = 121,         // "-ERR Invalid command; valid commands: PASS, USER, QUIT."
    kStrTransaction = 122,      // "-ERR Invalid command; valid commands: DELE, LIST, ..."
    kStrBadLogon = 123,         // "-ERR Invalid user ID or password, please try again."
    kStrNotANumber = 124,       // "-ERR Invalid message ID. %s is not a number."
    kStrEmptyNumber = 125,      // "-ERR Invalid message ID. Not a number."
    kStrOutOfRange = 126,       // "-ERR Invalid message ID. Number %s out of range."
    kStrNumberRequired = 127,   // "-ERR Message number required (e.g. %s )."
    kStrAlreadyDeleted = 128,   // "-ERR Message %s has been deleted."
    kStrOneReadyFor = 129,      // "+OK 1 message ready for %s."
    kStrApopArgs = 130,         // "-ERR APOP requires a name and digest."
    kStrTopArgs = 131,          // "-ERR TOP requires a message ID and line count."
    kStrRetrieving = 132,       // "Retrieving message " (log text)
    kStrUidlAccepted = 133,     // "+OK UIDL command accepted."
    kStrLineTooLong = 134,      // "-ERR Command line too long."
    kStrCannotRead = 135,       // "-ERR Message %s cannot be read now."
    kStrTooManyConnections = 136, // "-ERR Too many connections; try again later."
    kStrMailboxNotRead = 137,   // "-ERR The mailbox has not been read yet; try again later."
    kStrTooManyInvalid = 138,   // "-ERR Too many invalid commands."
    // (the ids run from 101 to the last above without a gap)
};

// Registers the table as the string table of the module that holds this code (once; every
// function below does it first).
void RegisterPopDepotStrings();

// The text of id, or "Cannot load string resource!" when the table has none.
std::string PopString(UINT id);

// The text of id as a printf format with the given arguments (the table's texts are the only
// formats; what the client wrote is only ever an argument).
std::string FormatPopString(UINT id, ...);

} // namespace qv::popdepot
