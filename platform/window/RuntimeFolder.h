#pragma once
// Where windows are published for other processes of the same user, and the names used there.

#include <string>

namespace qv::window::detail {

// The runtime folder (qv::window::UsableRuntimeFolder), or "" when it cannot be used.
std::string RuntimeFolder();

// The path, without extension, under which the window of this class and title is published:
// class and title compare without regard to case, as FindWindowA does. "" without a folder.
std::string PublicationBase(const std::string& className, const std::string& title);

// ASCII lower case, and case-insensitive equality, as window classes and titles compare.
std::string LowerAscii(const std::string& text);
bool EqualsNoCase(const std::string& a, const std::string& b);

} // namespace qv::window::detail
