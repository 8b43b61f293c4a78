#include "popfetch/MessageIdentity.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace qv::msg {

namespace {

constexpr std::uint64_t kFnvPrime = 1099511628211ull;
// A header longer than this could not come whole in a TOP reply (the fetcher reads at most 4 MB of
// one, its own lines included), so the header digest of such a message is never compared.
constexpr std::size_t kMaxHeaderBytes = (4u << 20) - (64u << 10);

std::uint64_t Fnv(std::uint64_t value, std::string_view bytes)
{
    for (unsigned char c : bytes) {
        value ^= c;
        value *= kFnvPrime;
    }
    return value;
}

std::uint64_t LittleEndianWord(const unsigned char* bytes)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

// One word of the text digest folded in.
inline std::uint64_t Folded(std::uint64_t digest, std::uint64_t word)
{
    digest ^= word;
    digest *= kFnvPrime;
    return digest ^ (digest >> 29);
}

bool TakeNumber(std::string_view* text, std::uint64_t* value, int base)
{
    const char* end = text->data() + text->size();
    auto [next, error] = std::from_chars(text->data(), end, *value, base);
    if (error != std::errc() || next == text->data())
        return false;
    text->remove_prefix(static_cast<std::size_t>(next - text->data()));
    return true;
}

bool TakeBlank(std::string_view* text)
{
    if (text->empty() || text->front() != ' ')
        return false;
    text->remove_prefix(1);
    return true;
}

} // namespace

std::string MessageIdentity::ToText() const
{
    char digests[40];
    std::snprintf(digests, sizeof digests, " %016llx %016llx", static_cast<unsigned long long>(header),
                  static_cast<unsigned long long>(text));
    return std::to_string(listedSize) + " " + std::to_string(bytes) + digests;
}

bool MessageIdentity::FromText(std::string_view text, MessageIdentity* identity, std::string_view* rest)
{
    MessageIdentity read;
    const bool ok = TakeNumber(&text, &read.listedSize, 10) && TakeBlank(&text) &&
                    TakeNumber(&text, &read.bytes, 10) && TakeBlank(&text) && TakeNumber(&text, &read.header, 16) &&
                    TakeBlank(&text) && TakeNumber(&text, &read.text, 16);
    if (!ok || (!text.empty() && !TakeBlank(&text)))
        return false;
    *identity = read;
    if (rest)
        *rest = text;
    return true;
}

bool ServerFields::Skips(std::string_view line)
{
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        return m_inField; // a continuation line goes with its field
    m_inField = false;
    std::string_view name = line.substr(0, line.find(':'));
    if (name.size() == line.size())
        return false;
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    constexpr std::string_view kFields[] = {"Status", "X-Status", "X-UID",      "X-UIDL",
                                            "X-Keywords", "X-IMAP", "X-IMAPbase", "Content-Length"};
    const auto sameLetters = [name](std::string_view field) {
        return std::equal(name.begin(), name.end(), field.begin(), field.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    m_inField = std::any_of(std::begin(kFields), std::end(kFields), sameLetters);
    m_seen = m_seen || m_inField;
    return m_inField;
}

bool HeaderDigest::Line(std::string_view line)
{
    if (m_ended)
        return false;
    if (line.empty()) {
        m_ended = true;
        return true;
    }
    if (m_fields.Skips(line))
        return false;
    m_value = Fnv(m_value, line);
    m_value = Fnv(m_value, "\n");
    return true;
}

void WireDigest::Put(std::string_view bytes)
{
    if (m_header.Ended() || m_headerCut)
        Fold(bytes);
    else
        HeaderBytes(bytes);
}

void WireDigest::Fold(std::string_view bytes)
{
    m_bytes += bytes.size();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t size = bytes.size();
    if (m_tailSize != 0) {
        const std::size_t take = std::min(sizeof m_tail - m_tailSize, size);
        std::memcpy(m_tail + m_tailSize, data, take);
        m_tailSize += take;
        data += take;
        size -= take;
        if (m_tailSize < sizeof m_tail)
            return;
        m_text = Folded(m_text, LittleEndianWord(m_tail));
        m_tailSize = 0;
    }
    std::uint64_t text = m_text;
    for (; size >= 8; data += 8, size -= 8)
        text = Folded(text, LittleEndianWord(data));
    m_text = text;
    std::memcpy(m_tail + m_tailSize, data, size);
    m_tailSize += size;
}

// The header lines as a listing hands them on: the line break taken off (CR LF, or a lone LF),
// one stuffing dot taken off, the end line "." ending the header (a message without a body).
// Each line that counts goes to Fold as it came, its LF included.
void WireDigest::HeaderBytes(std::string_view bytes)
{
    while (!bytes.empty()) {
        if (m_header.Ended()) {
            Fold(bytes);
            return;
        }
        const std::size_t lf = bytes.find('\n');
        m_line.append(bytes.substr(0, lf));
        if (m_headerBytes + m_line.size() > kMaxHeaderBytes) {
            // A header no TOP reply holds: no header digest, and every byte counts as it came.
            m_headerCut = true;
            Fold(m_line);
            m_line.clear();
            if (lf != std::string_view::npos)
                Fold(bytes.substr(lf));
            return;
        }
        if (lf == std::string_view::npos)
            return;
        bytes.remove_prefix(lf + 1);
        m_headerBytes += m_line.size() + 1;
        std::string_view line = m_line;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line == ".")
            line = {};
        else if (line.starts_with('.'))
            line.remove_prefix(1);
        if (m_header.Line(line)) {
            m_line.push_back('\n');
            Fold(m_line);
        }
        m_line.clear();
    }
}

MessageIdentity WireDigest::Result(std::uint64_t listedSize) const
{
    MessageIdentity identity;
    identity.listedSize = listedSize;
    identity.bytes = m_bytes;
    identity.header = m_headerCut ? 0 : m_header.Value();
    unsigned char last[8] = {};
    std::memcpy(last, m_tail, m_tailSize);
    std::uint64_t text = m_text;
    text ^= LittleEndianWord(last);
    text *= kFnvPrime;
    text ^= m_bytes;
    text *= kFnvPrime;
    text ^= text >> 32;
    identity.text = text;
    return identity;
}

} // namespace qv::msg
