#include "mailstore/DBLog_private.h"

#include "mailstore/CNamedLogFile.h"

namespace qv::db {

namespace {

constexpr const char* kSource = "Database";

void Write(int level, const std::string& text)
{
    CNamedLogFile log(kSource);
    log.Log(text.c_str(), level);
}

} // namespace

void LogError(const std::string& text)
{
    Write(4, text);
}

void LogWarning(const std::string& text)
{
    Write(3, text);
}

void LogEvent(const std::string& text)
{
    Write(2, text);
}

} // namespace qv::db
