#pragma once
// Reading the text values that activation looks up under HKEY_CLASSES_ROOT.

#include "platform/wintypes.h"

#include <string>

namespace qv::com::detail {

// The default (unnamed) value of root\subKey as text (REG_SZ or REG_EXPAND_SZ, taken as it is),
// without its terminator. ERROR_SUCCESS, a registry error, or ERROR_FILE_NOT_FOUND for a value
// of another type.
LONG ReadDefaultText(HKEY root, const std::string& subKey, std::string* text);

} // namespace qv::com::detail
