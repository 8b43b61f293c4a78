#pragma once
// MIME boundaries for the messages Quorvex composes itself.

#include <string>

namespace qv::greeting {

inline constexpr std::size_t kBoundaryCharacters = 50;

// "--" and kBoundaryCharacters characters drawn from letters, digits and ' ( ) + , - . / : = ? _
// (the characters RFC 2046 allows in a boundary, less the blank). All boundaries of the process
// come from one random generator, seeded once from the system's random source, so two
// boundaries made at the same moment (the outer and inner ones of a message) differ.
std::string MakeBoundary();

} // namespace qv::greeting
