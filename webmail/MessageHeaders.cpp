// MessageFileBuilder's work on the header text that a service's page gave: address lists that
// the page broke over several lines become folded lines, and the header block gets exactly one
// MIME structure (MIME-Version and a multipart/mixed Content-Type with its boundary).

#include "webmail/MessageFileBuilder.h"

#include <chrono>
#include <string>

namespace {


constexpr std::string_view kCrLf = "\r\n";

bool IsHeaderSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The line at pos with its CR LF (the last line may lack it); *next is where the next begins.
std::string_view LineWithBreak(std::string_view text, std::size_t pos, std::size_t* next)
{
    std::size_t end = text.find(kCrLf, pos);
    *next = end == std::string_view::npos ? text.size() : end + 2;
    return text.substr(pos, *next - pos);
}

// CR LF is removed wherever a white-space character or the word "boundary" follows it, and the
// same place is looked at again: folded lines are joined and empty lines disappear.
std::string Unfold(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool fold = text.substr(i, 2) == kCrLf && i + 2 < text.size() &&
                    (IsHeaderSpace(text[i + 2]) || qv::webmail::StartsWithNoCase(text.substr(i + 2), "boundary"));
        if (fold) {
            i += 2;
            continue;
        }
        out += text[i++];
    }
    return out;
}

// The boundary value of a kept Content-Type line: after the "=" that follows "boundary" (one
// white-space character skipped), up to the closing quote or to a blank or line break.
std::string_view BoundaryValue(std::string_view line)
{
    std::size_t word = qv::webmail::FindNoCase(line, "boundary");
    std::size_t equals = word == std::string_view::npos ? word : line.find('=', word);
    if (equals == std::string_view::npos)
        return {};
    std::size_t start = equals + 1;
    if (start < line.size() && IsHeaderSpace(line[start]))
        ++start;
    if (start < line.size() && line[start] == '"') {
        std::size_t close = line.find('"', start + 1);
        return line.substr(start + 1, close == std::string_view::npos ? std::string_view::npos : close - start - 1);
    }
    std::size_t end = line.find_first_of(" \r\n", start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// The low 32 bits of the current time as a file time (100 ns since 1601, UTC).
unsigned NewBoundaryValue()
{
    constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ull;
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(since);
    return static_cast<unsigned>((static_cast<std::uint64_t>(ticks.count()) + kUnixEpochAsFileTime) & 0xFFFFFFFFu);
}

} // namespace

void MessageFileBuilder::SetBoundary(std::string_view value)
{
    m_boundary.AssignText("\r\n--");
    m_boundary.AppendView(value);
}

BOOL MessageFileBuilder::RebuildAddressLine(const char* field)
{
    std::string_view header = m_header.View();
    if (header.empty() || !field || !*field)
        return FALSE;
    std::string_view name(field);
    std::size_t found = qv::webmail::FindNoCase(header, std::string(kCrLf) + field);
    std::size_t valueStart;
    if (found != std::string_view::npos)
        valueStart = found + 2 + name.size();
    else if (qv::webmail::StartsWithNoCase(header, name))
        valueStart = name.size();
    else
        return TRUE;
    std::size_t separator = header.find_first_of(":,", valueStart);
    if (separator == std::string_view::npos || header[separator] != ',')
        return TRUE;

    std::size_t next = 0;
    std::string rebuilt(LineWithBreak(header, valueStart, &next));
    while (next < header.size()) {
        std::size_t after = 0;
        std::string_view line = LineWithBreak(header, next, &after);
        if (line.find(':') != std::string_view::npos)
            break;
        if (line.front() != ' ')
            rebuilt += ' ';
        rebuilt += line;
        next = after;
    }
    std::string text(header.substr(0, valueStart));
    text += rebuilt;
    text += header.substr(next);
    return m_header.AssignBytes(text.data(), static_cast<int>(text.size()));
}

BOOL MessageFileBuilder::WriteHeaders()
{
    std::string unfolded = Unfold(m_header.View());
    std::string text;
    bool hasMimeVersion = false;
    m_boundary.Empty();
    for (std::size_t pos = 0, next = 0; pos < unfolded.size(); pos = next) {
        std::string_view line = LineWithBreak(unfolded, pos, &next);
        if (qv::webmail::StartsWithNoCase(line, "MIME-Version")) {
            hasMimeVersion = true;
        } else if (qv::webmail::StartsWithNoCase(line, "Content-Type:")) {
            std::size_t boundary = qv::webmail::FindNoCase(line, "boundary");
            bool multipart = qv::webmail::FindNoCase(line, "multipart/mixed") != std::string_view::npos &&
                             boundary != std::string_view::npos &&
                             line.find('=', boundary) != std::string_view::npos;
            std::string_view value = multipart && m_boundary.IsEmpty() ? BoundaryValue(line) : std::string_view();
            if (value.empty())
                continue; // only the first multipart/mixed line with a boundary is kept
            SetBoundary(value);
        }
        text += line;
    }
    if (!text.empty() && !text.ends_with(kCrLf))
        text += kCrLf;
    if (!hasMimeVersion)
        text += "MIME-Version: 1.0\r\n";
    if (m_boundary.IsEmpty()) {
        std::string value = std::to_string(NewBoundaryValue());
        SetBoundary(value);
        text += "Content-Type: multipart/mixed; boundary=\"" + value + "\"\r\n";
    }
    text += kCrLf;
    return m_header.AssignBytes(text.data(), static_cast<int>(text.size()));
}
