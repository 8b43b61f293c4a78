#include "printing/printworker/PrintPart.h"

#include <algorithm>
#include <cctype>

namespace qv::printworker {

namespace {

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

} // namespace

std::string MediaTypeOf(const PrintPart& part)
{
    // A part whose Content-Type has no subtype ("html; charset=utf-8") names no media type at
    // all; it is stored with the type as written and read as text/plain (RFC 2045 5.2), as the
    // parser decoded it.
    if (part.subtype.empty())
        return "text/plain";
    return Lower(part.type) + "/" + Lower(part.subtype);
}

std::string FileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtensionOf(const std::string& path)
{
    const std::string name = FileNameOf(path);
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

std::string DocumentNameOf(const PrintPart& part)
{
    return FileNameOf(part.dataPath);
}

} // namespace qv::printworker
