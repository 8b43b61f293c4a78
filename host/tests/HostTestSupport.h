#pragma once
// Helpers shared by the host's tests.

#include <string>
#include <vector>

namespace qv::test {

// Points "Install Directory" at a new folder of the test and returns it.
std::string UseNewInstallFolder();
// The names of a folder's entries, sorted; empty when it is missing.
std::vector<std::string> FilesIn(const std::string& folder);
// A REG_SZ / REG_DWORD / REG_BINARY value of a key under HKEY_LOCAL_MACHINE (created).
void SetMachineString(const char* keyPath, const char* name, const std::string& value);
void SetMachineDword(const char* keyPath, const char* name, unsigned value);
void SetMachineBinary(const char* keyPath, const char* name, const std::string& bytes);
// A REG_SZ value of a key under HKEY_LOCAL_MACHINE; "<none>" when missing.
std::string MachineString(const char* keyPath, const char* name);

} // namespace qv::test
