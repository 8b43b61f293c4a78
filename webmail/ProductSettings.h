#pragma once
// ProductSettings: the product key's settings that the web-mail framework reads
// (HKEY_LOCAL_MACHINE "Software\Zantor\Quorvex"):
//   "LeaveOnServer"            one-byte REG_BINARY, default 0: messages stay on the service
//   "DebugWriteNonCachedPage"  one-byte REG_BINARY, default 0: every page read is also written
//                              to a file in the installation folder (HttpRequest)
//   "Install Directory"        REG_SZ: the installation folder
// Values are read when asked; a missing key is not created.

#include "platform/wintypes.h"

#include <optional>
#include <string>

class ProductSettings {
public:
    // The value when it is a REG_BINARY of exactly one byte, else defaultValue.
    BYTE ReadByte(const char* name, BYTE defaultValue) const;
    // The value when it is a REG_DWORD, else defaultValue.
    DWORD ReadDword(const char* name, DWORD defaultValue) const;
    // "Install Directory", read once and kept; null when it is missing or empty.
    const char* InstallDirectory();

private:
    std::optional<std::string> m_installDirectory;
};
