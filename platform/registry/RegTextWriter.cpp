#include "platform/registry/RegTextWriter.h"

#include "platform/registry/Registry.h"

#include <algorithm>
#include <cstdio>

namespace qv::registry {

namespace {

constexpr std::string_view kHeader = "REGEDIT4\n\n";
// regedit's wrapping: a line gets another "xx," only while it stays within 80 characters
// with the continuation backslash.
constexpr std::size_t kWrapColumn = 76;
constexpr std::string_view kContinuation = "\\\n  ";

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

bool ShowsAsQuoted(const RegValue& v)
{
    if (v.type != REG_SZ || v.data.empty() || v.data.back() != 0)
        return false;
    return std::none_of(v.data.begin(), v.data.end() - 1, [](BYTE b) { return b == 0 || b == '\r' || b == '\n'; });
}

void AppendHexBytes(std::string& out, const std::vector<BYTE>& data, std::size_t lineStart)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::size_t column = out.size() - lineStart;
    for (std::size_t i = 0; i < data.size(); ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0xF];
        if (i + 1 == data.size())
            break;
        out += ',';
        column += 3;
        if (column > kWrapColumn) {
            out += kContinuation;
            column = 2;
        }
    }
}

void AppendValue(std::string& out, const RegValue& v)
{
    const std::size_t lineStart = out.size();
    if (v.name.empty())
        out += '@';
    else
        AppendQuoted(out, v.name);
    out += '=';
    if (ShowsAsQuoted(v)) {
        AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        const DWORD d = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (static_cast<DWORD>(v.data[3]) << 24);
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(d));
        out += text;
    } else {
        char prefix[24];
        if (v.type == REG_BINARY)
            std::snprintf(prefix, sizeof prefix, "hex:");
        else
            std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(v.type));
        out += prefix;
        AppendHexBytes(out, v.data, lineStart);
    }
    out += '\n';
}

void AppendKey(std::string& out, const RegKey& key, const std::string& path, bool isRoot)
{
    if (!isRoot || !key.Values().empty()) {
        out += '[';
        out += path;
        out += "]\n";
        for (const RegValue& v : key.Values())
            AppendValue(out, v);
        out += '\n';
    }
    for (std::size_t i = 0; i < key.SubKeyCount(); ++i) {
        const RegKey& sub = key.SubKeyAt(i);
        AppendKey(out, sub, path + '\\' + sub.Name(), false);
    }
}

} // namespace

std::string WriteRegTree(const RegKey& top)
{
    std::string out(kHeader);
    for (std::size_t i = 0; i < top.SubKeyCount(); ++i)
        AppendKey(out, top.SubKeyAt(i), top.SubKeyAt(i).Name(), true);
    return out;
}

std::string WriteRegKey(const RegKey& key, const std::string& path)
{
    std::string out(kHeader);
    AppendKey(out, key, path, path.find('\\') == std::string::npos);
    return out;
}

} // namespace qv::registry
