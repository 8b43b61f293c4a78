#pragma once
// The parse entry: a stored message in, the message model out.

#include <iosfwd>

class CMessage;
class MemoryBudget;

// Parses one message file (its stored form, as the fetchers write it) into a new CMessage that
// the caller deletes. A missing stream, or one in a failed state, throws "Invalid Parameter(s).";
// a message that cannot be parsed throws a text. A message/partial fragment is saved to a
// fragment file (see CPartialContent) whose path the header keeps as its partial file name.
CMessage* ParseMessage(std::istream* stream);

// The same for message text that is no longer stuffed and ends at the end of the input (an
// embedded message); depth is the nesting depth of the message, budget what its decoded parts
// may keep in memory (ParserLimits.h).
CMessage* ParseMessageText(std::istream& text, int depth, MemoryBudget* budget);

// Bit 0 switches the header scanner's trace on or off for every scanner of the process: the rule
// each match takes ("--accepting rule at line ...") and every change of its start-condition
// stack ("yy_push_state: ", "yy_pop_state: "), on standard output. Returns flags & 1.
int SetParserOptions(int flags);
