#pragma once
// ByteBuffer: a heap buffer of bytes whose data is always followed by one NUL byte that the
// length does not count (so a text buffer is also a C string). Empty: length 0, no data.
//
// Out of memory, or a size that an int cannot hold, makes Assign and Append answer FALSE:
// Assign then leaves the buffer empty, Append keeps the old content. Append grows the storage
// by at least half each time, so a page gathered block by block is copied only a few times.

#include "platform/wintypes.h"

#include <string_view>

class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer& other);
    ByteBuffer& operator=(const ByteBuffer& other);
    virtual ~ByteBuffer();

    // Shortens the content to n bytes (the bytes after it are zeroed); n at or above the length
    // changes nothing. TRUE.
    virtual BOOL Truncate(int n);
    // n = 0 changes nothing (TRUE).
    virtual BOOL Append(const void* bytes, int n);
    virtual BOOL Assign(const void* bytes, int n);

    void Free();
    int Length() const { return m_length; }
    // Null when empty.
    const char* Data() const { return m_data; }
    char* Data() { return m_data; }
    // The bytes as a view, valid until the buffer changes.
    std::string_view View() const { return {m_data ? m_data : "", static_cast<std::size_t>(m_length)}; }

private:
    // Makes room for total bytes and the NUL, keeping the content; false when it cannot.
    bool Reserve(std::size_t total);

    char* m_data = nullptr;
    int m_length = 0;
    std::size_t m_capacity = 0; // bytes allocated, the NUL's included
};
