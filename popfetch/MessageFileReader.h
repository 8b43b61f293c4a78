#pragma once
// Reading a message file back as message text, for the parser and anything else that needs the
// message rather than its stored form.

#include <string>
#include <string_view>

namespace qv::msg {

struct MessageText {
    std::string header; // the header lines, each with its CR LF; not the empty line after them
    std::string body;   // everything after that empty line
    bool endLine = false; // the stored text ended properly with its end line
};

// Decodes a stored message: stops at the end line, removes the stuffing, splits header and body.
// A stored text without an end line (a damaged file) is decoded all the same, with endLine false.
MessageText DecodeStoredMessage(std::string_view stored);

// Reads and decodes a message file. False with the thread's last error set when it cannot be
// read.
[[nodiscard]] bool ReadMessageFile(const std::string& path, MessageText* message);

// True when the file exists and its last five bytes are the end line.
bool EndsWithEndLine(const std::string& path);

} // namespace qv::msg
