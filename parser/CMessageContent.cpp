#include "parser/CMessageContent.h"

#include "charstring/CharString.h"
#include "parser/CContentInfo.h"
#include "parser/CMessage.h"
#include "parser/ParseMessage.h"
#include "parser/ParserLimits.h"
#include "parser/ParserLog.h"
#include "parser/StreamWindow_private.h"
#include "parser/TransferDecoders.h"

#include <istream>
#include <memory>
#include <string>

namespace {

using qv::mime::StreamWindow;

// An attached message in base64, quoted-printable or uuencode (RFC 2046 allows none of them on
// message/rfc822, but mailers send them), decoded as it is read, with every bare LF made CR LF:
// the message is read as the text of a message file, where only CR LF ends a line.
template <typename Decoder>
class DecodedStreamBuf : public std::streambuf {
public:
    explicit DecodedStreamBuf(std::streambuf* source) : m_source(source) {}

protected:
    int_type underflow() override
    {
        m_text.clear();
        while (m_text.empty() && !m_ended) {
            m_decoded.clear();
            std::string_view window = StreamWindow::Peek(m_source);
            if (!window.empty()) {
                m_decoder.Put(window, &m_decoded);
                StreamWindow::Consume(m_source, window.size());
            } else if (int c = m_source->sbumpc(); c != traits_type::eof()) {
                const char byte = static_cast<char>(c);
                m_decoder.Put(std::string_view(&byte, 1), &m_decoded);
            } else {
                if constexpr (requires(Decoder decoder, std::string* to) { decoder.Finish(to); })
                    m_decoder.Finish(&m_decoded);
                m_ended = true;
            }
            for (char c : m_decoded) {
                if (c == '\n' && !m_afterCr)
                    m_text.push_back('\r');
                m_text.push_back(c);
                m_afterCr = c == '\r';
            }
        }
        if (m_text.empty())
            return traits_type::eof();
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    std::streambuf* m_source;
    Decoder m_decoder;
    std::string m_decoded;
    std::string m_text;
    bool m_afterCr = false;
    bool m_ended = false;
};

void LogUnreadable(const std::string& why)
{
    ParserLog(kLogWarning, ("An attached message could not be read (" + why + ").").c_str());
}

template <typename Decoder>
CMessage* ParseDecoded(std::streambuf* source, int depth, MemoryBudget* budget)
{
    DecodedStreamBuf<Decoder> decoded(source);
    std::istream text(&decoded);
    return ParseMessageText(text, depth, budget);
}

} // namespace

CMessageContent::CMessageContent(CContentInfo* info) : CContent(info) {}

CMessageContent::~CMessageContent()
{
    delete m_message;
}

void CMessageContent::Parse(std::istream& in, const PartBounds& bounds)
{
    delete m_message;
    m_message = nullptr;
    std::streambuf* source = in.rdbuf();
    if (bounds.depth >= kMaxNestingDepth || !source || !in.good()) {
        FlushContent(in);
        return;
    }
    const int depth = bounds.depth + 1;
    // A message that cannot be read costs only itself: the message it is attached to keeps
    // everything else. (A failure of the machine still stops the whole parse.)
    try {
        switch (GetContentInfo()->GetEncoding()) {
        case CContentInfo::eBase64:
            m_message = ParseDecoded<Base64Decoder>(source, depth, bounds.budget);
            break;
        case CContentInfo::eQuotedPrintable:
            m_message = ParseDecoded<QuotedPrintableDecoder>(source, depth, bounds.budget);
            break;
        case CContentInfo::eUUEncode:
            m_message = ParseDecoded<UuDecoder>(source, depth, bounds.budget);
            break;
        default: {
            std::istream text(source);
            m_message = ParseMessageText(text, depth, bounds.budget);
            break;
        }
        }
    } catch (const char* text) {
        LogUnreadable(text ? text : "");
    } catch (const CharString& text) {
        LogUnreadable(text.GetSafeBufferPtr());
    }
    FlushContent(in);
}

void CMessageContent::CheckForExtraHTMLSection(int)
{
    if (m_message)
        m_message->CheckForExtraHTMLSection();
}
