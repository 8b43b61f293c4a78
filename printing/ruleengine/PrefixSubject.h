#pragma once
// PrefixSubject: puts "PRN: " in front of the subject text inside a stored message file, so that
// the user's mail program shows which messages were printed.
//
// Only the header block is looked at: the first header line that begins with "Subject:" (in any
// case) gets the prefix after the colon and the blanks and tabs that follow it. A message without
// a Subject field is left alone, whatever its body holds. Nothing else of the file changes, so it
// stays a message file in the stored form (CR LF lines, stuffing, one end line).
//
// The file is replaced atomically: the new text goes to a work file beside it (same base name,
// extension ".tmp", or ".txt" when the message file's own extension is ".tmp"), which is synced
// and renamed over the message file. The work file is created only when no file of that name
// exists, and on any failure it is removed and the message file stays as it was.

#include <string>
#include <string_view>

namespace qv::rules {

inline constexpr std::string_view kSubjectPrefix = "PRN: ";

// The offset in a stored message at which the prefix goes; npos when its header has no Subject
// line.
std::size_t SubjectPrefixOffset(std::string_view stored);

// The work file's path for a message file.
std::string PrefixWorkPath(const std::string& path);

// True when the prefix was written. Failures are not logged: the message is printed all the
// same.
bool PrefixSubject(const std::string& path);

} // namespace qv::rules
