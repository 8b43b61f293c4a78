#pragma once
// One command line of a POP3 client, taken apart: the command word, its code and up to three
// arguments. Blanks are the space character only. Texts are views into the line given to
// Parse, valid while that text lives and is not changed.

#include <string_view>

namespace qv::popdepot {

enum class Pop3Command {
    Unknown = 0,
    User = 1,
    Pass = 2,
    Quit = 3,
    Stat = 4,
    List = 5,
    Retr = 6,
    Dele = 7,
    Noop = 8,
    Rset = 9,
    Apop = 10,
    Top = 11,
    Uidl = 12,
};

class Pop3CommandLine {
public:
    static constexpr int kMaxArgs = 3;

    // The line without its line break. Leading and trailing blanks are removed; the command
    // word is the text before the first blank (compared ignoring case); after it, the first and
    // second arguments are the texts up to the next blank, and the rest (its leading blanks
    // removed) is the third when it is not empty.
    void Parse(std::string_view line);

    std::string_view Line() const { return m_line; }
    std::string_view Word() const { return m_word; }
    Pop3Command Code() const { return m_code; }
    int ArgCount() const { return m_argCount; }
    // Argument i (0 to 2); empty when there are fewer.
    std::string_view Arg(int i) const;
    // Everything after the command word and the one blank that follows it, up to the line's
    // end, blanks included: PASS takes this as the password, so that a password with blanks
    // logs on.
    std::string_view Rest() const { return m_rest; }

    // The code of a command word; Unknown for any other.
    static Pop3Command CodeOf(std::string_view word);

private:
    std::string_view m_line;
    std::string_view m_word;
    std::string_view m_rest;
    Pop3Command m_code = Pop3Command::Unknown;
    std::string_view m_args[kMaxArgs];
    int m_argCount = 0;
};

// A number argument as POP3 commands take it: a decimal number, one leading "+" or "-" allowed,
// nothing else ("3x", "0x10", "+" and "1" followed by a NUL byte are no numbers; "-2" is -2, so
// that the range check refuses it). The value is held to the range of int.
struct Pop3Number {
    bool valid = false;
    int value = 0;
};
Pop3Number ParsePop3Number(std::string_view text);

} // namespace qv::popdepot
