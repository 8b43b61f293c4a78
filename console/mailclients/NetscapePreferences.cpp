#include "console/mailclients/NetscapePreferences.h"

#include "console/mailclients/MailFiles.h"

#include <fstream>

namespace qv::console {

namespace {

// The fourth non-empty piece of line split at double quotes; false when there is none. Pieces at
// odd positions of the plain split lie inside quotes.
bool FourthPiece(const std::string& line, std::string& value)
{
    int found = 0;
    std::size_t position = 0; // index in the plain split, empty pieces included
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t quote = line.find('"', start);
        if (quote == std::string::npos)
            quote = line.size();
        if (quote > start && ++found == 4) {
            // Outside quotes the piece is what follows an empty quoted value.
            value = position % 2 == 1 ? line.substr(start, quote - start) : std::string();
            return true;
        }
        start = quote + 1;
        ++position;
    }
    return false;
}

} // namespace

std::optional<std::string> LookUpPreference(const std::string& path, const std::string& name)
{
    if (!MailFileExists(path))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string result;
    std::string line;
    while (ReadBoundedLine(in, line, kPreferenceLineLength)) {
        std::string value;
        if (line.find(name) != std::string::npos && FourthPiece(line, value))
            result = value;
    }
    return result;
}

} // namespace qv::console
