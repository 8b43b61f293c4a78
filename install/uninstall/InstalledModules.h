#pragma once
// The programs and libraries of an installation folder: the files whose version record names the
// product "Quorvex" of "Zantor" (every module the build makes carries one), which is how the
// uninstall program tells what the install step copied from what a user put there.

#include <string>
#include <vector>

namespace qv::uninstall {

// The names (not paths) of the folder's module files, in name order. Symbolic links and folders
// are never modules.
std::vector<std::string> InstalledModules(const std::string& folder);

// Calls DllUnregisterServer of each library among the modules that has one (".so" files), so the
// registry no longer names the files about to go. Libraries stay loaded until the program ends:
// objects they made may still be alive. Returns the names whose unregistration failed.
std::vector<std::string> UnregisterComponents(const std::string& folder, const std::vector<std::string>& modules);

} // namespace qv::uninstall
