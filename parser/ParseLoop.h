#pragma once
// The Message Driver's step in a mail transaction: every message a fetcher stored (state 1) is
// parsed and stored (OutputMessage), the message/partial sets are joined
// (CombinePartialMessages), and the joined messages are parsed in turn.
//
// Where a message goes: stored, state 2; parsed but not storable, state 4; not parseable,
// logged and state 4 too, so it reaches the user's mail program unprinted instead of being
// parsed again in every transaction. A message stays in state 1 and waits for the next
// transaction when the machine, not the message, is at fault: its file cannot be read at the
// moment (it cannot be opened, or reading it fails), or a file of the parse cannot be made or
// written (MachineFailure). Rows that an interrupted parse left for a message are removed before
// it is parsed again (CrashRecovery.h). A message whose parse the relay did not live through a
// few times (killed or crashed while that message was parsed) is set aside unparsed, state 4,
// and logged as an Error that names it.
//
// Messages are stored a few at a time in one transaction (ParsedBatch), each with its rows under
// a savepoint; a message that the relay did not live through before is parsed and stored on
// its own, so that only its own parses count against it.

#include "mailstore/CMsg.h"

#include <atomic>
#include <iosfwd>

class CDBConnection;
class CEMailMessage;
class ParsedBatch;

namespace qv::mime {

// How one run is watched and reported.
struct RunControl {
    // Read before each message; the run stops at the first message it finds clear. Null: never.
    const std::atomic<int>* runFlag = nullptr;
    // Counts first (a pass with nothing to do ends at once) and shows status texts.
    bool interactive = true;
    // Failures of a message's parse go to standard output instead of the log.
    bool errorsToStdout = false;
};

// Parses one message file and stores the result (batch sets its state 2 once its part files are
// on the disk): 1 stored, 0 not. Throws what the parser throws.
int ParseOneMessage(CDBConnection* connection, CEMailMessage* message, std::istream* stream, ParsedBatch* batch);

// One pass over the state-1 messages of one type; the number of messages stored.
unsigned RunParsePass(CDBConnection* connection, eMessageType type, const RunControl& control);

// Both passes with the reassembly between them. connection: the passes' connection (null: each
// pass opens one of its own); the reassembly always opens its own. The number of messages
// stored.
unsigned RunMessageDriver(CDBConnection* connection, const RunControl& control);

} // namespace qv::mime
