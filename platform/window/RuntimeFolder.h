#pragma once
// Where windows are published for other processes of the same user, and the names used there.

#include <string>

#include <sys/types.h>

namespace qv::window::detail {

// The runtime folder (qv::window::UsableRuntimeFolder), or "" when it cannot be used.
std::string RuntimeFolder();

// The runtime folder of user uid where neither $QUORVEX_RUNTIME_DIR nor $XDG_RUNTIME_DIR names
// one: a place in which no other account can make, remove or rename its name (run stands for
// /run, home for the user's home folder in the account database):
//   root                                   <run>/quorvex
//   others with <run>/user/<uid> of their own   <run>/user/<uid>/quorvex
//   others                                 <home>/.quorvex-run
// The folder that holds it, and each folder above, must be a folder of root's or of the user's
// that nobody else may write (links resolved); else why says which is not.
struct DefaultPlace {
    std::string folder;
    std::string why; // "" when the place is safe
};
DefaultPlace DefaultRuntimeFolder(uid_t uid, const std::string& run, const std::string& home);

// The path, without extension, under which the window of this class and title is published:
// class and title compare without regard to case, as FindWindowA does. "" without a folder.
std::string PublicationBase(const std::string& className, const std::string& title);

// ASCII lower case, and case-insensitive equality, as window classes and titles compare.
std::string LowerAscii(const std::string& text);
bool EqualsNoCase(const std::string& a, const std::string& b);

} // namespace qv::window::detail
