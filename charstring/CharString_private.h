#pragma once
// Buffers of the string library. Every buffer is taken and given back here, inside the
// library's own code, so that strings may cross library boundaries freely.

#include <cstddef>

namespace qv::charstring {

// The largest buffer a string may have (bytes, terminator included). Larger requests fail
// like an allocation failure instead of reaching the allocator with a wrapped-around size.
constexpr unsigned long kMaxBufferSize = 0x7FFFFFFFUL;

char* AllocBuffer(unsigned long size);
void FreeBuffer(char* buffer);

// Bytes needed for a + b + 1, or 0 when that is more than a buffer may hold.
unsigned long RoomFor(unsigned long a, unsigned long b);

} // namespace qv::charstring
