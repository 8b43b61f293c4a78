#include "localpop/Pop3CommandLine.h"

#include <climits>
#include <strings.h>

namespace qv::popdepot {

namespace {

struct CommandName {
    const char* word;
    Pop3Command code;
};

constexpr CommandName kNames[] = {
    {"USER", Pop3Command::User}, {"PASS", Pop3Command::Pass}, {"QUIT", Pop3Command::Quit},
    {"STAT", Pop3Command::Stat}, {"LIST", Pop3Command::List}, {"RETR", Pop3Command::Retr},
    {"DELE", Pop3Command::Dele}, {"NOOP", Pop3Command::Noop}, {"RSET", Pop3Command::Rset},
    {"APOP", Pop3Command::Apop}, {"TOP", Pop3Command::Top},   {"UIDL", Pop3Command::Uidl},
};

std::string_view TrimLeft(std::string_view text)
{
    std::size_t start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view Trim(std::string_view text)
{
    text = TrimLeft(text);
    std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// The text before the next blank; *rest becomes what follows that blank.
std::string_view TakeWord(std::string_view text, std::string_view* rest)
{
    std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        *rest = std::string_view();
        return text;
    }
    *rest = text.substr(blank + 1);
    return text.substr(0, blank);
}

} // namespace

Pop3Command Pop3CommandLine::CodeOf(std::string_view word)
{
    for (const CommandName& name : kNames) {
        std::string_view known = name.word;
        if (word.size() == known.size() && strncasecmp(word.data(), known.data(), known.size()) == 0)
            return name.code;
    }
    return Pop3Command::Unknown;
}

void Pop3CommandLine::Parse(std::string_view line)
{
    *this = Pop3CommandLine();
    std::string_view untrimmedEnd = TrimLeft(line);
    m_line = Trim(line);
    std::string_view after;
    m_word = TakeWord(m_line, &after);
    m_code = CodeOf(m_word);
    if (m_word.size() < untrimmedEnd.size())
        m_rest = untrimmedEnd.substr(m_word.size() + 1);

    std::string_view rest = TrimLeft(after);
    for (int i = 0; i < 2 && !rest.empty(); ++i) {
        m_args[m_argCount++] = TakeWord(rest, &rest);
        rest = TrimLeft(rest);
    }
    if (!rest.empty())
        m_args[m_argCount++] = rest;
}

std::string_view Pop3CommandLine::Arg(int i) const
{
    return i >= 0 && i < m_argCount ? m_args[i] : std::string_view();
}

Pop3Number ParsePop3Number(std::string_view text)
{
    Pop3Number number;
    std::size_t pos = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        pos = 1;
    }
    // Digits and nothing else: "1x", "0x10" or a number followed by a NUL byte is no number.
    if (pos == text.size() || text.find_first_not_of("0123456789", pos) != std::string_view::npos)
        return number;
    number.valid = true;
    long long value = 0;
    for (; pos < text.size(); ++pos) {
        value = value * 10 + (text[pos] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1; // held: the number is out of any range
    }
    if (negative)
        value = -value;
    number.value = static_cast<int>(value < INT_MIN ? INT_MIN : (value > INT_MAX ? INT_MAX : value));
    return number;
}

} // namespace qv::popdepot
