#pragma once
// Temporary streams for the parts the parser decodes in two steps. Each is a file in the
// process's private temporary folder (mode 0700, made once with mkdtemp under TMPDIR, TMP or
// TEMP, else /tmp), created with mkstemp and removed from the folder as soon as it is open, so
// no other user can reach it, no name is ever guessed, and nothing stays behind.

#include <cstdio>
#include <iosfwd>
#include <memory>
#include <streambuf>
#include <string>

class TempStream {
public:
    // Throws a text when the file cannot be made.
    TempStream();
    ~TempStream();
    TempStream(const TempStream&) = delete;
    TempStream& operator=(const TempStream&) = delete;

    // Writing, then (after Rewind) reading. A failed write throws a text.
    std::ostream& Out();
    // Flushes what was written and goes back to the first byte for reading.
    std::istream& Rewind();

private:
    class FileBuf;
    std::unique_ptr<FileBuf> m_buf;
    std::unique_ptr<std::iostream> m_stream;
};

// The private folder (made on first use; "" when it cannot be made).
const std::string& ParserTempFolder();
