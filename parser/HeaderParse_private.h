#pragma once
// What the generated scanner and grammar share with the code that runs them.

#include <cstddef>
#include <string>

class CHeader;
class CContentInfo;
class MemoryBudget;

// A single token longer than this ends no longer in a failed message: the field that holds it is
// dropped like any field that does not parse, and the header is read on.
inline constexpr std::size_t kMaxTokenBytes = 16 * 1024;

// What the grammar fills.
struct HeaderParseContext {
    CHeader* header;
    CContentInfo* info;
    bool messageHeader; // a message's own header (Content-Base belongs to the message)
    MemoryBudget* budget = nullptr; // what the message may still keep; null: no limit
};

// Runs the scanner and the grammar over one header block (see HeaderBlock.h). Throws a text when
// the scanner fails.
void RunHeaderGrammar(const std::string& block, HeaderParseContext& context);

// Switches the scanner's trace on or off for every scanner of the process.
void SetHeaderScannerTrace(bool on);
bool HeaderScannerTrace();
