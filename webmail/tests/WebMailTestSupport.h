#pragma once
// What the web-mail tests share: an installation folder of the test's own, a stored message
// file read back by Python's email parser (parse_message.py), and the product settings.

#include <string>
#include <vector>

namespace qv::test {

// Names a new folder inside the test's temporary folder as "Install Directory"; answers it.
std::string UseNewInstallFolder();
// A one-byte REG_BINARY value of the product key ("LeaveOnServer", "DebugWriteNonCachedPage").
void SetProductByte(const char* name, unsigned char value);

struct ParsedPart {
    std::string type;
    std::string filename; // "-" when the part has none
    std::string bytes;    // the decoded payload
};

struct ParsedMessage {
    bool parsed = false;  // the parser ran
    bool ended = false;   // the file ends with the end line
    std::string type;     // of the whole message
    std::vector<std::pair<std::string, std::string>> headers;
    int defects = -1;
    std::vector<ParsedPart> parts;

    // The values of every header field of that name (compared without case).
    std::vector<std::string> Headers(const std::string& name) const;
};

ParsedMessage ParseMessageFile(const std::string& path);
// Several files read by one run of the parser, in the order of paths.
std::vector<ParsedMessage> ParseMessageFiles(const std::vector<std::string>& paths);

} // namespace qv::test
