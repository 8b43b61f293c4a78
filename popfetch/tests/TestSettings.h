#pragma once
// Settings of the product key for the fetcher's tests.

#include "mailstore/ProductRegistry.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::test {

inline void SetProductValue(const char* name, DWORD type, const std::string& bytes)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, qv::kProductKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

inline void SetProductString(const char* name, const std::string& text)
{
    SetProductValue(name, REG_SZ, text + '\0');
}

inline void SetProductDword(const char* name, DWORD value)
{
    SetProductValue(name, REG_DWORD, std::string(reinterpret_cast<const char*>(&value), sizeof value));
}

// A log large enough for everything one test program writes: a test that reads what its pulls
// logged (qv::test::ModuleLogSince) sees it whole. The fetcher's log takes the setting of the
// installation that first used it and reads it again only every minute, so every test of a
// program that reads the log sets it.
inline void KeepWholeLog()
{
    SetProductDword("LogSizeLimit", 4096);
}

inline void SetLeaveOnServer(bool leave)
{
    SetProductValue("LeaveOnServer", REG_BINARY, std::string(1, leave ? '\1' : '\0'));
}

} // namespace qv::test
