#include "platform/window/MessageFrame.h"

#include <limits>

namespace qv::window::detail {
namespace {

void PutInt64(char* out, std::int64_t value)
{
    auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

std::int64_t GetInt64(const char* in)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return static_cast<std::int64_t>(bits);
}

} // namespace

std::array<char, kFrameSize> EncodeFrame(const MessageFrame& frame)
{
    std::array<char, kFrameSize> out{};
    PutInt64(out.data(), static_cast<std::int64_t>(frame.kind));
    PutInt64(out.data() + 8, frame.message);
    PutInt64(out.data() + 16, static_cast<std::int64_t>(frame.wParam));
    PutInt64(out.data() + 24, frame.lParam);
    return out;
}

std::optional<MessageFrame> DecodeFrame(const char* bytes)
{
    std::int64_t kind = GetInt64(bytes);
    std::int64_t message = GetInt64(bytes + 8);
    if (kind != static_cast<std::int64_t>(MessageFrame::Kind::Post) &&
        kind != static_cast<std::int64_t>(MessageFrame::Kind::Send))
        return std::nullopt;
    if (message < 0 || message > std::numeric_limits<UINT>::max())
        return std::nullopt;
    MessageFrame frame;
    frame.kind = static_cast<MessageFrame::Kind>(kind);
    frame.message = static_cast<UINT>(message);
    frame.wParam = static_cast<WPARAM>(GetInt64(bytes + 16));
    frame.lParam = static_cast<LPARAM>(GetInt64(bytes + 24));
    return frame;
}

std::array<char, kResultSize> EncodeResult(LRESULT result)
{
    std::array<char, kResultSize> out{};
    PutInt64(out.data(), result);
    return out;
}

LRESULT DecodeResult(const char* bytes)
{
    return static_cast<LRESULT>(GetInt64(bytes));
}

} // namespace qv::window::detail
