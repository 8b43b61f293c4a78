#include "webmail/ByteBuffer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

ByteBuffer::ByteBuffer(const ByteBuffer& other)
{
    Assign(other.m_data, other.m_length);
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other)
{
    if (this != &other)
        Assign(other.m_data, other.m_length);
    return *this;
}

ByteBuffer::~ByteBuffer()
{
    Free();
}

void ByteBuffer::Free()
{
    delete[] m_data;
    m_data = nullptr;
    m_length = 0;
    m_capacity = 0;
}

bool ByteBuffer::Reserve(std::size_t total)
{
    if (total + 1 <= m_capacity)
        return true;
    std::size_t capacity = std::max(total + 1, m_capacity + m_capacity / 2);
    char* data = new (std::nothrow) char[capacity];
    if (!data)
        return false;
    if (m_length > 0)
        std::memcpy(data, m_data, static_cast<std::size_t>(m_length));
    data[m_length] = '\0';
    delete[] m_data;
    m_data = data;
    m_capacity = capacity;
    return true;
}

BOOL ByteBuffer::Truncate(int n)
{
    if (n >= 0 && n < m_length) {
        std::memset(m_data + n, 0, static_cast<std::size_t>(m_length - n));
        m_length = n;
    }
    return TRUE;
}

BOOL ByteBuffer::Assign(const void* bytes, int n)
{
    if (n < 0 || n == INT_MAX || (n > 0 && !bytes)) {
        Free();
        return FALSE;
    }
    char* data = new (std::nothrow) char[static_cast<std::size_t>(n) + 1];
    if (!data) {
        Free();
        return FALSE;
    }
    if (n > 0)
        std::memcpy(data, bytes, static_cast<std::size_t>(n));
    data[n] = '\0';
    Free();
    m_data = data;
    m_length = n;
    m_capacity = static_cast<std::size_t>(n) + 1;
    return TRUE;
}

BOOL ByteBuffer::Append(const void* bytes, int n)
{
    if (n == 0)
        return TRUE;
    if (n < 0 || !bytes || n >= INT_MAX - m_length)
        return FALSE;
    if (!m_data)
        return Assign(bytes, n);
    std::size_t total = static_cast<std::size_t>(m_length) + static_cast<std::size_t>(n);
    const char* source = static_cast<const char*>(bytes);
    // The bytes may lie inside this buffer, which Reserve may move.
    bool inside = source >= m_data && source < m_data + m_length;
    std::size_t at = inside ? static_cast<std::size_t>(source - m_data) : 0;
    if (!Reserve(total))
        return FALSE;
    std::memmove(m_data + m_length, inside ? m_data + at : source, static_cast<std::size_t>(n));
    m_data[total] = '\0';
    m_length = static_cast<int>(total);
    return TRUE;
}
