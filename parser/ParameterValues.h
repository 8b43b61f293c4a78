#pragma once
// The parameters of a Content-Type or Content-Disposition field, from the attribute = value
// pairs as written to the model's CParameter list, with RFC 2231's extensions:
// - "name*=charset'language'value" carries percent escapes in a named charset;
// - "name*0=", "name*1=", ... (each also as "name*N*=" with escapes) are the sections of one
//   long value, joined in number order; the charset is named by the first section;
// - where a plain and an extended form of one attribute are both given, the extended one wins.
// Values end up in the stored header encoding (UTF-8, HeaderTextEncoding.h).

#include <string>
#include <vector>

class DLinkedList;

// One attribute = value pair as the grammar read it (a quoted string without its quotes).
struct RawParameter {
    std::string name;
    std::string value;
};
using RawParameterList = std::vector<RawParameter>;

// A new list of CParameter*, one for each attribute in the order of its first pair (null when
// there is none). The attribute is looked up by its name without the RFC 2231 marks.
[[nodiscard]] DLinkedList* BuildParameters(const RawParameterList* raw);
