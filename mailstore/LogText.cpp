#include "mailstore/LogText.h"

#include <algorithm>
#include <numeric>

namespace qv::logtext {

namespace {

constexpr std::string_view kPlace = "{}";
constexpr std::string_view kCutMark = "...";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The most bytes of texts' lengths that keep their sum within room: the lengths up to the
// result stay, the longer ones are cut to it.
std::size_t Share(std::vector<std::size_t> lengths, std::size_t room)
{
    std::sort(lengths.begin(), lengths.end());
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const std::size_t share = room / (lengths.size() - i);
        if (lengths[i] > share)
            return share;
        room -= lengths[i];
    }
    return room + (lengths.empty() ? 0 : lengths.back());
}

} // namespace

std::string OneLine(std::string_view text)
{
    std::string line;
    line.reserve(text.size());
    bool space = false;
    for (char c : text) {
        if (IsSpace(c)) {
            space = !line.empty();
            continue;
        }
        if (space)
            line += ' ';
        space = false;
        line += c;
    }
    return line;
}

std::string Cut(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    const bool marked = maxBytes > kCutMark.size();
    std::size_t end = marked ? maxBytes - kCutMark.size() : maxBytes;
    while (end > 0 && IsContinuation(text[end]))
        --end;
    return std::string(text.substr(0, end)) + (marked ? std::string(kCutMark) : std::string());
}

std::string Fit(std::string_view pattern, std::vector<std::string> texts, std::size_t limit)
{
    std::vector<std::string_view> words;
    for (std::size_t at = 0;;) {
        const std::size_t place = pattern.find(kPlace, at);
        words.push_back(pattern.substr(at, place == std::string_view::npos ? std::string_view::npos : place - at));
        if (place == std::string_view::npos)
            break;
        at = place + kPlace.size();
    }
    texts.resize(words.size() - 1);
    std::vector<std::size_t> lengths;
    for (std::string& text : texts) {
        text = OneLine(text);
        lengths.push_back(text.size());
    }
    const std::size_t fixed = std::accumulate(words.begin(), words.end(), std::size_t{0},
                                              [](std::size_t sum, std::string_view word) { return sum + word.size(); });
    const std::size_t room = limit > fixed ? limit - fixed : 0;
    const std::size_t share = Share(lengths, room);
    std::string line(words[0]);
    for (std::size_t i = 0; i < texts.size(); ++i)
        line.append(Cut(texts[i], share)).append(words[i + 1]);
    return line;
}

} // namespace qv::logtext
