#pragma once
// What the store records of each message's print, so that a relay that ends in the middle of a
// print step (a kill, a crash) prints again at most the message it had in hand:
//   - before a message's parts are handed to the print system, its row counts one more print
//     that has not ended (committed);
//   - once they are handed, the message is marked printed: it moves on as the host moves the
//     messages of a print step (CMsg.h, StateOnceProcessed), so that it prints no more, and its
//     count goes back to 0.
// A message that counts kMaxEndedPrints prints that never ended (the relay ended twice in a row
// while printing it) is set aside: it moves on unprinted, and still reaches the mail program.
//
// The count is kept in the row's MessageDateTime, which the fetchers write as 0 and which the
// parser uses (counting up from 0) only while a message is new: as a negative number, -n for n
// prints that never ended, so that a count the parse left in a message is not taken for one.

class CDBConnection;

namespace qv::printworker {

inline constexpr long kMaxEndedPrints = 2;

struct PrintRecord {
    long type = 0;       // eMessageType
    long endedPrints = 0; // prints of it that never ended
};

// The message's record; false when it is no longer chosen for printing (state 3) or cannot be
// read.
[[nodiscard]] bool ReadPrintRecord(CDBConnection& connection, long messageID, PrintRecord* record);
// Counts the print about to begin (committed); false when it could not be written.
bool CountPrintBegun(CDBConnection& connection, long messageID, const PrintRecord& record);
// Moves the message on (printed, or set aside) and clears its count; false when it could not be
// written (the host moves it on after the print step).
bool MarkPrinted(CDBConnection& connection, long messageID, const PrintRecord& record);

} // namespace qv::printworker
