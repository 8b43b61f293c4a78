#include "parser/HeaderTextBuilder.h"

#include "charstring/CharString.h"
#include "parser/EncodedWord.h"
#include "parser/HeaderTextEncoding.h"
#include "parser/ParserText.h"

#include <memory>
#include <optional>
#include <strings.h>

namespace {

constexpr char kEsc = 0x1B;
constexpr const char* kReplacement = "\xEF\xBF\xBD"; // U+FFFD

bool SameCharset(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

void HeaderTextBuilder::FlushRaw()
{
    m_text += HeaderBytesToUtf8(m_raw);
    m_raw.clear();
}

void HeaderTextBuilder::FlushEncoded()
{
    if (m_encoded.empty())
        return;
    // An escape byte that a word carries in any charset shows as U+FFFD: the stored text must
    // not look like raw ISO-2022-JP (HeaderBytesToUtf8 would convert it once more).
    const std::optional<std::string> text = CharsetTextToUtf8(m_charset, m_encoded);
    for (char c : text ? *text : HeaderBytesToUtf8(m_encoded)) {
        if (c == kEsc)
            m_text += kReplacement;
        else
            m_text += c;
    }
    m_encoded.clear();
}

void HeaderTextBuilder::AddRaw(const std::string& text)
{
    FlushEncoded();
    m_raw += m_pendingSpace;
    m_raw += text;
    m_pendingSpace.clear();
    m_havePiece = true;
    m_lastEncoded = false;
}

void HeaderTextBuilder::AddEncoded(const EncodedWordText& word)
{
    if (!word.decodable) {
        AddRaw(word.form);
        return;
    }
    if (word.bytes.empty()) {
        // An empty word shows nothing, and neither does the white space that would set it apart
        // ("report.txt =?UTF-8?Q??=" is the name "report.txt").
        m_pendingSpace.clear();
        return;
    }
    if (!m_lastEncoded) {
        m_raw += m_pendingSpace;
        FlushRaw();
    } else if (!SameCharset(m_charset, word.charset)) {
        FlushEncoded();
    }
    m_charset = word.charset;
    m_encoded += word.bytes;
    m_pendingSpace.clear();
    m_havePiece = true;
    m_lastEncoded = true;
}

void HeaderTextBuilder::AddText(CharString* text)
{
    AddRaw(std::string(TextOf(text)));
    delete text;
}

void HeaderTextBuilder::AddEncodedWord(EncodedWordText* word)
{
    std::unique_ptr<EncodedWordText> owned(word);
    if (word)
        AddEncoded(*word);
}

void HeaderTextBuilder::AddSpace(CharString* blanks)
{
    if (m_havePiece)
        m_pendingSpace += TextOf(blanks);
    delete blanks;
}

void HeaderTextBuilder::AddQuotedText(CharString* text)
{
    const std::string_view bytes = TextOf(text);
    if (m_havePiece && !bytes.empty() && bytes.find_first_not_of(" \t") == std::string_view::npos)
        AddSpace(text);
    else
        AddText(text);
}

void HeaderTextBuilder::AddPhraseWord(CharString* word)
{
    if (m_havePiece && !m_glued)
        m_pendingSpace.assign(1, ' ');
    m_glued = false;
    AddText(word);
}

void HeaderTextBuilder::AddPhraseEncodedWord(EncodedWordText* word)
{
    if (m_havePiece && !m_glued)
        m_pendingSpace.assign(1, ' ');
    m_glued = false;
    AddEncodedWord(word);
}

void HeaderTextBuilder::AddPhrasePeriod(bool spaced)
{
    m_pendingSpace.clear();
    AddRaw(".");
    m_glued = !spaced;
}

CharString* HeaderTextBuilder::Take()
{
    FlushRaw();
    FlushEncoded();
    return NewText(m_text + m_pendingSpace);
}
