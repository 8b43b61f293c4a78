#pragma once
// The mail store's lines in the shared log, under the source name "Database". Each line is
// written through a writer of its own, so threads with connections of their own never share
// one (failures are rare; the cost of a writer does not matter).
//
// Nothing logged here ever holds a value of a statement (those are bound, never part of the
// SQL text) or the database password.

#include <string>

namespace qv::db {

void LogError(const std::string& text);
void LogWarning(const std::string& text);
void LogEvent(const std::string& text);

} // namespace qv::db
