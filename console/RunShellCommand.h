#pragma once
// Starting a program, a document or a web page the way the desktop would, never through a
// shell: a program runs with its arguments (split like a command line, quotes respected) in the
// given folder; a web address or a document opens with the desktop's program where a display
// exists. On failure a box (no owner, caption "Quorvex", OK) shows the system's text.

#include <string>

namespace qv::console {

// False (after the box) when nothing could be started.
bool RunShellCommand(const std::string& file, const std::string& parameters, const std::string& folder);

} // namespace qv::console
