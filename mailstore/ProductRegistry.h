#pragma once
// The product's own settings key, HKEY_LOCAL_MACHINE "Software\Zantor\Quorvex", read by the
// pieces that the host, MimeReader and the fetchers share.

#include "platform/wintypes.h"

#include <string>

namespace qv {

inline constexpr const char* kProductKeyPath = "Software\\Zantor\\Quorvex";

// Reads the value name of the product key, whatever its length: ERROR_SUCCESS with its type and
// bytes, else the registry's code (ERROR_FILE_NOT_FOUND for a missing key or value).
[[nodiscard]] LONG ReadProductValue(const char* name, DWORD* type, std::string* bytes);

// A REG_SZ value of the product key without its terminator; false when it is missing, empty or
// of another type.
[[nodiscard]] bool ReadProductString(const char* name, std::string* text);

// A REG_DWORD value of the product key; false when it is missing or of another type or size.
[[nodiscard]] bool ReadProductDword(const char* name, DWORD* value);

} // namespace qv
