#pragma once
// Reading nmcli's terse output ("-t"): one record a line, fields separated by ':', and every ':'
// or '\' inside a field written with a '\' in front.

#include <string>
#include <string_view>
#include <vector>

namespace qv::ras {

// The fields of one terse line, unescaped.
std::vector<std::string> SplitTerseLine(std::string_view line);

// The lines of an output, without their line ends; empty lines are left out.
std::vector<std::string_view> OutputLines(std::string_view output);

// The number at the start of a value such as "2 (not saved)"; fallback when there is none.
unsigned long LeadingNumber(std::string_view value, unsigned long fallback);

} // namespace qv::ras
