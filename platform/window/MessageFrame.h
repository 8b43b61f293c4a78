#pragma once
// The frames that carry a message to a window of another process over its local socket:
// four little-endian 64-bit integers (kind, message, wParam, lParam). A posted message gets no
// answer; a sent one is answered with the procedure's result as one little-endian 64-bit
// integer. Only numbers travel: a pointer in wParam or lParam means nothing to the receiver.

#include "platform/wintypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace qv::window::detail {

struct MessageFrame {
    enum class Kind : std::int64_t { Post = 0x51560001, Send = 0x51560002 };
    Kind kind = Kind::Post;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

constexpr std::size_t kFrameSize = 32;
constexpr std::size_t kResultSize = 8;

std::array<char, kFrameSize> EncodeFrame(const MessageFrame& frame);
// nullopt for an unknown kind or a message number that does not fit a UINT.
std::optional<MessageFrame> DecodeFrame(const char* bytes);

std::array<char, kResultSize> EncodeResult(LRESULT result);
LRESULT DecodeResult(const char* bytes);

} // namespace qv::window::detail
