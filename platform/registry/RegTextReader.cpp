#include "platform/registry/RegTextReader.h"

#include "platform/registry/RegNames.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegUtf16.h"

namespace qv::registry {

namespace {

constexpr std::string_view kHeader4 = "REGEDIT4";
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kSpace = " \t";

std::string_view TrimLeft(std::string_view s)
{
    const std::size_t at = s.find_first_not_of(kSpace);
    return at == std::string_view::npos ? std::string_view() : s.substr(at);
}

std::string_view TrimRight(std::string_view s)
{
    const std::size_t at = s.find_last_not_of(kSpace);
    return at == std::string_view::npos ? std::string_view() : s.substr(0, at + 1);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && NameEquals(s.substr(0, prefix.size()), prefix);
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (true) {
        const std::size_t cut = text.find('\n');
        std::string_view line = text.substr(0, cut);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (cut == std::string_view::npos)
            return lines;
        text.remove_prefix(cut + 1);
    }
}

// 1 to maxDigits hex digits, nothing else.
bool ParseHex(std::string_view digits, std::size_t maxDigits, DWORD* out)
{
    if (digits.empty() || digits.size() > maxDigits)
        return false;
    DWORD v = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = (v << 4) | static_cast<DWORD>(d);
    }
    *out = v;
    return true;
}

// Reads the quoted text that starts at s[*pos] (a '"'), undoing the \\ and \" escapes; any
// other backslash is kept as it is. *pos moves past the closing quote.
bool ReadQuoted(std::string_view s, std::size_t* pos, std::string* out)
{
    for (std::size_t i = *pos + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            *out += s[++i];
        } else if (c == '"') {
            *pos = i + 1;
            return true;
        } else {
            *out += c;
        }
    }
    return false;
}

bool IsTextType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

class Reader {
public:
    Reader(std::string_view text, RegScript* script, const RegTextLimits* limits);
    bool Run(RegTextError* error);

private:
    bool Fail(int line, std::string message);
    bool ReadHeader();
    bool ReadLine(std::string_view line, int number);
    bool ReadSection(std::string_view line, int number);
    bool ReadValue(std::string_view line, int number);
    bool ReadData(std::string_view data, int number, RegValue* value);
    bool ReadHexData(std::string_view data, int number, std::vector<BYTE>* bytes);
    bool ReadHexBytes(std::string_view chunk, int number, std::vector<BYTE>* bytes);

    enum class Section { None, Key, Deleted };

    std::string m_decoded; // the text as UTF-8 when it came as UTF-16LE
    std::vector<std::string_view> m_lines;
    std::size_t m_next = 0; // index of the next line to read
    bool m_unicode = false; // version 5.00: text in hex form is UTF-16LE
    Section m_section = Section::None;
    std::vector<std::string> m_path;
    RegScript* m_script;
    const RegTextLimits* m_limits;
    RegTextError m_error;
};

Reader::Reader(std::string_view text, RegScript* script, const RegTextLimits* limits)
    : m_script(script), m_limits(limits)
{
    if (text.starts_with("\xFF\xFE")) {
        m_decoded = Utf16LeToUtf8(text.substr(2));
        text = m_decoded;
    } else if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    m_lines = SplitLines(text);
}

bool Reader::Run(RegTextError* error)
{
    bool ok = ReadHeader();
    while (ok && m_next < m_lines.size()) {
        const int number = static_cast<int>(m_next) + 1;
        ok = ReadLine(TrimLeft(m_lines[m_next++]), number);
    }
    if (!ok)
        *error = m_error;
    return ok;
}

bool Reader::Fail(int line, std::string message)
{
    m_error = RegTextError{line, std::move(message)};
    return false;
}

bool Reader::ReadHeader()
{
    while (m_next < m_lines.size() && TrimLeft(m_lines[m_next]).empty())
        ++m_next;
    if (m_next == m_lines.size())
        return Fail(1, "the text is empty; a registry file starts with \"REGEDIT4\"");
    const std::string_view first = TrimRight(TrimLeft(m_lines[m_next++]));
    if (first == kHeader5)
        m_unicode = true;
    else if (first != kHeader4)
        return Fail(static_cast<int>(m_next),
                    "not a registry file: the first line must be \"REGEDIT4\" or \"Windows Registry Editor Version 5.00\"");
    return true;
}

bool Reader::ReadLine(std::string_view line, int number)
{
    if (line.empty() || line[0] == ';')
        return true;
    if (line[0] == '[')
        return ReadSection(line, number);
    if (line[0] == '"' || line[0] == '@')
        return ReadValue(line, number);
    return Fail(number, "not a key, value or comment line");
}

bool Reader::ReadSection(std::string_view line, int number)
{
    line = TrimRight(line);
    if (line.size() < 2 || line.back() != ']')
        return Fail(number, "key line without a closing \"]\"");
    std::string_view inner = line.substr(1, line.size() - 2);
    const bool deleted = inner.starts_with('-');
    if (deleted)
        inner.remove_prefix(1);
    std::vector<std::string> names = SplitKeyPath(inner);
    if (names.empty())
        return Fail(number, "empty key name");
    const auto root = CanonicalRootName(names[0]);
    if (!root)
        return Fail(number, "unknown root key \"" + names[0] + "\"");
    names[0] = std::string(*root);
    if (deleted && names.size() == 1)
        return Fail(number, "a root key cannot be deleted");
    if (m_limits) {
        std::size_t length = names.size() - 1; // the backslashes
        for (const std::string& name : names)
            length += name.size();
        if (names.size() - 1 > m_limits->maxDepth)
            return Fail(number, "the key is " + std::to_string(names.size() - 1) + " levels deep; at most " +
                                    std::to_string(m_limits->maxDepth) + " are taken");
        if (length > m_limits->maxPathLength)
            return Fail(number, "the key's path is " + std::to_string(length) + " characters long; at most " +
                                    std::to_string(m_limits->maxPathLength) + " are taken");
    }
    m_path = names;
    m_section = deleted ? Section::Deleted : Section::Key;
    m_script->ops.push_back(RegOp{deleted ? RegOp::Kind::DeleteKey : RegOp::Kind::CreateKey, std::move(names), {}});
    return true;
}

bool Reader::ReadValue(std::string_view line, int number)
{
    if (m_section == Section::None)
        return Fail(number, "value line outside a key");
    if (m_section == Section::Deleted)
        return Fail(number, "value line under a deleted key");
    RegOp op{RegOp::Kind::SetValue, m_path, {}};
    std::size_t pos = 1; // past the "@" of the default value
    if (line[0] == '"') {
        pos = 0;
        if (!ReadQuoted(line, &pos, &op.value.name))
            return Fail(number, "value name without a closing quote");
    }
    std::string_view rest = TrimLeft(line.substr(pos));
    if (!rest.starts_with('='))
        return Fail(number, "expected \"=\" after the value name");
    rest = TrimLeft(rest.substr(1));
    if (TrimRight(rest) == "-")
        op.kind = RegOp::Kind::DeleteValue;
    else if (!ReadData(rest, number, &op.value))
        return false;
    m_script->ops.push_back(std::move(op));
    return true;
}

bool Reader::ReadData(std::string_view data, int number, RegValue* value)
{
    if (data.starts_with('"')) {
        std::size_t pos = 0;
        std::string text;
        if (!ReadQuoted(data, &pos, &text))
            return Fail(number, "text without a closing quote");
        if (!TrimRight(data.substr(pos)).empty())
            return Fail(number, "unexpected text after the closing quote");
        value->type = REG_SZ;
        value->data.assign(text.begin(), text.end());
        value->data.push_back(0);
        return true;
    }
    if (StartsWithNoCase(data, "dword:")) {
        DWORD v = 0;
        if (!ParseHex(TrimRight(data.substr(6)), 8, &v))
            return Fail(number, "a dword value must be 1 to 8 hex digits");
        value->type = REG_DWORD;
        value->data = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 24)};
        return true;
    }
    if (!StartsWithNoCase(data, "hex"))
        return Fail(number, "unknown value data (expected \"text\", dword:, hex: or hex(N):)");
    data.remove_prefix(3);
    value->type = REG_BINARY;
    if (data.starts_with('(')) {
        const std::size_t close = data.find(')');
        if (close == std::string_view::npos || !ParseHex(data.substr(1, close - 1), 8, &value->type))
            return Fail(number, "bad value type in hex(N): N must be 1 to 8 hex digits");
        data.remove_prefix(close + 1);
    }
    if (!data.starts_with(':'))
        return Fail(number, "expected \":\" after hex");
    if (!ReadHexData(data.substr(1), number, &value->data))
        return false;
    if (m_unicode && IsTextType(value->type) && value->data.size() % 2 == 0) {
        const std::string text = Utf16LeToUtf8({reinterpret_cast<const char*>(value->data.data()), value->data.size()});
        value->data.assign(text.begin(), text.end());
    }
    return true;
}

// A hex list goes on at the next line after a comma and a backslash ("01,02,\\"). The list
// must end where it says it does: a line that promises more needs a next line with bytes, and
// only a line that goes on may end in a comma, so a file cut in the middle of a list is refused.
bool Reader::ReadHexData(std::string_view chunk, int number, std::vector<BYTE>* bytes)
{
    bool continued = false;
    while (true) {
        chunk = TrimRight(chunk);
        const bool more = chunk.ends_with('\\');
        if (more)
            chunk = TrimRight(chunk.substr(0, chunk.size() - 1));
        if (continued && chunk.empty())
            return Fail(number, "hex data stops after a line that says it goes on");
        if (chunk.ends_with(',') != more)
            return Fail(number, more ? "a hex line that goes on must end in \",\\\""
                                     : "hex data ends in a comma");
        if (more)
            chunk.remove_suffix(1);
        if (!ReadHexBytes(chunk, number, bytes))
            return false;
        if (!more)
            return true;
        if (m_next >= m_lines.size())
            return Fail(number, "hex data goes on past the end of the text");
        number = static_cast<int>(m_next) + 1;
        chunk = TrimLeft(m_lines[m_next++]);
        continued = true;
    }
}

// One line's share of a hex list: "01,02,03", each byte two hex digits.
bool Reader::ReadHexBytes(std::string_view chunk, int number, std::vector<BYTE>* bytes)
{
    while (!chunk.empty()) {
        const std::size_t cut = chunk.find(',');
        const std::string_view token = TrimRight(TrimLeft(chunk.substr(0, cut)));
        DWORD b = 0;
        if (token.empty())
            return Fail(number, "missing byte in hex data");
        if (token.size() != 2 || !ParseHex(token, 2, &b))
            return Fail(number, "bad byte \"" + std::string(token) + "\" in hex data (two hex digits each)");
        bytes->push_back(static_cast<BYTE>(b));
        if (cut == std::string_view::npos)
            break;
        chunk.remove_prefix(cut + 1);
        chunk = TrimLeft(chunk);
    }
    return true;
}

} // namespace

bool ReadRegText(std::string_view text, RegScript* script, RegTextError* error, const RegTextLimits* limits)
{
    return Reader(text, script, limits).Run(error);
}

} // namespace qv::registry
