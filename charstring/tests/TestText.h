#pragma once
// The text of a CharString for comparisons in the tests: nothing for the null string.

#include "charstring/CharString.h"

#include <optional>
#include <string>

inline std::optional<std::string> Text(const CharString& s)
{
    if (s.IsNull())
        return std::nullopt;
    return std::string(s.GetSafeBufferPtr());
}
