#pragma once
// Which Remote Access library DialLink loads.

#include <string>

namespace qv::diallink {

// The file name of the real Remote Access library, which is installed beside DialLink.
inline constexpr const char* kDefaultRasLibrary = "libRasApi.so";

// The path to load for the configured name: an empty name means the default library; a name
// without a "/" is a file beside DialLink; anything else is used as it is. Empty when DialLink's
// own folder cannot be found.
std::string RasLibraryPath(const std::string& configured);

} // namespace qv::diallink
