#pragma once
// Small helpers shared by the registry tests.

#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qv::registry::test {

// Creates (or opens) HKEY_LOCAL_MACHINE\path with all access.
inline HKEY CreateKey(const std::string& path, HKEY root = HKEY_LOCAL_MACHINE)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS)
        << path;
    return key;
}

inline LONG SetBytes(HKEY key, const char* name, DWORD type, const std::string& bytes)
{
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
}

// The value's bytes (and type), read with a first call for the size.
inline std::string QueryBytes(HKEY key, const char* name, DWORD* type = nullptr)
{
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS) << (name ? name : "@");
    std::string bytes(size, '\0');
    EXPECT_EQ(RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(bytes.data()), &size), ERROR_SUCCESS);
    bytes.resize(size);
    return bytes;
}

// Replaces the store file with a copy of itself: same text, new inode, so this process
// reads it afresh at its next call.
inline void ReloadStore()
{
    const std::string path = qv::registry::StorePath();
    const std::string copy = path + ".copy";
    qv::test::WriteFile(copy, qv::test::ReadFile(path));
    ASSERT_EQ(std::rename(copy.c_str(), path.c_str()), 0);
}

} // namespace qv::registry::test
