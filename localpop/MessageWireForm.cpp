#include "localpop/MessageWireForm.h"

#include "popfetch/MessageCodec.h"

namespace qv::popdepot {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kDotLine = ".\r\n";

} // namespace

std::string WireForm(std::string_view stored)
{
    qv::msg::DotDecoder decoder;
    std::size_t used = decoder.Put(stored, nullptr);
    if (decoder.Ended())
        return std::string(stored.substr(0, used));

    // No end line: complete the last line, or the end line that was cut short.
    std::string wire(stored);
    if (wire.ends_with("\r\n.\r"))
        wire += "\n";
    else if (wire.ends_with("\r\n.") || wire == "." || wire == ".\r")
        wire += wire.ends_with('\r') ? "\n" : "\r\n";
    else {
        if (wire.ends_with('\r'))
            wire += "\n";
        else if (!wire.empty() && !wire.ends_with(kCrLf))
            wire += kCrLf;
        wire += kDotLine;
    }
    return wire;
}

std::string TopOfMessage(std::string_view wire, std::size_t lines)
{
    // The message's lines, each with its CR LF, without the closing "." line.
    std::string_view text = wire.substr(0, wire.size() >= kDotLine.size() ? wire.size() - kDotLine.size() : 0);
    std::size_t header = qv::msg::HeaderLength(text);
    std::string top(text.substr(0, header));
    std::size_t pos = header;
    for (std::size_t n = 0; n < lines && pos < text.size(); ++n) {
        std::size_t end = text.find(kCrLf, pos);
        end = end == std::string_view::npos ? text.size() : end + kCrLf.size();
        top.append(text.substr(pos, end - pos));
        pos = end;
    }
    top += kDotLine;
    return top;
}

} // namespace qv::popdepot
