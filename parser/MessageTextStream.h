#pragma once
// The text of a stored message (a message file, see popfetch/MessageCodec.h) as a stream: the
// stuffing is removed once for the whole message, and the stream ends where the end line is.
// Seeking back to the start is possible when the stored stream can seek.

#include "popfetch/MessageCodec.h"

#include <istream>
#include <streambuf>
#include <string>

class MessageTextBuf : public std::streambuf {
public:
    explicit MessageTextBuf(std::istream& stored);

protected:
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios::seekdir dir, std::ios::openmode which) override;
    pos_type seekpos(pos_type position, std::ios::openmode which) override;

private:
    std::istream& m_stored;
    std::streampos m_start;
    qv::msg::DotDecoder m_decoder;
    std::string m_text;
    bool m_ended = false;
};

class MessageTextStream : public std::istream {
public:
    explicit MessageTextStream(std::istream& stored) : std::istream(nullptr), m_buf(stored) { rdbuf(&m_buf); }

private:
    MessageTextBuf m_buf;
};
