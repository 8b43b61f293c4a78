#include "parser/tests/ParserTestSupport.h"

#include "charstring/CharString.h"
#include "charstring/DLinkedList.h"
#include "mailstore/ProductRegistry.h"
#include "parser/CAddress.h"
#include "parser/CContentInfo.h"
#include "parser/CDateTime.h"
#include "parser/CDiscreteContent.h"
#include "parser/CHeader.h"
#include "parser/CMessage.h"
#include "parser/CMessageContent.h"
#include "parser/CMultipartContent.h"
#include "parser/ParseMessage.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/MessageCodec.h"

#include <cstdio>
#include <sstream>

namespace parser_test {

namespace {

// Hands out one byte per underflow; seeks anywhere.
class ByteByByteBuf : public std::streambuf {
public:
    explicit ByteByByteBuf(std::string bytes) : m_bytes(std::move(bytes)) {}

protected:
    int_type underflow() override
    {
        if (m_pos >= m_bytes.size())
            return traits_type::eof();
        char* p = m_bytes.data() + m_pos;
        setg(p, p, p + 1);
        ++m_pos;
        return traits_type::to_int_type(*p);
    }
    pos_type seekoff(off_type offset, std::ios::seekdir dir, std::ios::openmode which) override
    {
        off_type current = static_cast<off_type>(m_pos) - (egptr() - gptr());
        off_type base = dir == std::ios::beg ? 0 : dir == std::ios::cur ? current : static_cast<off_type>(m_bytes.size());
        return seekpos(pos_type(base + offset), which);
    }
    pos_type seekpos(pos_type position, std::ios::openmode) override
    {
        off_type to = position;
        if (to < 0 || to > static_cast<off_type>(m_bytes.size()))
            return pos_type(off_type(-1));
        m_pos = static_cast<std::size_t>(to);
        setg(nullptr, nullptr, nullptr);
        return position;
    }

private:
    std::string m_bytes;
    std::size_t m_pos = 0;
};

void DescribeAddresses(std::ostringstream& out, const char* name, DLinkedList* list)
{
    if (!list)
        return;
    if (*name)
        out << name << ":";
    for (unsigned long pos = list->GetFirstPos(); pos; pos = list->GetNextPos(pos)) {
        auto* address = static_cast<CAddress*>(list->GetAtPos(pos));
        if (auto* group = dynamic_cast<CGroup*>(address)) {
            out << " [group " << Str(group->GetAddressName());
            DescribeAddresses(out, "", group->GetGroupAddresses());
            out << "]";
        } else if (auto* mailbox = dynamic_cast<CInternetAddress*>(address)) {
            out << " [" << Str(mailbox->GetAddressName()) << " <" << Str(mailbox->GetAddressAddress()) << ">]";
        }
    }
    if (*name)
        out << "\n";
}

void DescribeText(std::ostringstream& out, const char* name, const CharString* text)
{
    if (text)
        out << name << ": " << Str(text) << "\n";
}

void DescribeParams(std::ostringstream& out, const char* name, DLinkedList* list)
{
    if (!list)
        return;
    out << name << ":";
    for (unsigned long pos = list->GetFirstPos(); pos; pos = list->GetNextPos(pos)) {
        auto* parameter = static_cast<CParameter*>(list->GetAtPos(pos));
        out << " " << CParameter::AttributeName(parameter->GetAttribute()) << "=" << Str(parameter->GetValue());
    }
    out << "\n";
}

} // namespace

const char* FeedName(Feed feed)
{
    return feed == Feed::Whole ? "whole" : "one byte at a time";
}

TestStream::TestStream(std::string bytes, Feed feed) : std::istream(nullptr)
{
    if (feed == Feed::Whole)
        m_buf = std::make_unique<std::stringbuf>(std::move(bytes), std::ios::in);
    else
        m_buf = std::make_unique<ByteByByteBuf>(std::move(bytes));
    rdbuf(m_buf.get());
}

TestStream::~TestStream() = default;

std::unique_ptr<CMessage> ParseText(const std::string& text, Feed feed)
{
    TestStream stored(qv::msg::StuffMessage(text), feed);
    return std::unique_ptr<CMessage>(ParseMessage(&stored));
}

std::unique_ptr<CMessage> ParseStored(const std::string& stored, Feed feed)
{
    TestStream in(stored, feed);
    return std::unique_ptr<CMessage>(ParseMessage(&in));
}

std::string Str(const CharString* text)
{
    if (!text || text->IsNull())
        return "<null>";
    return std::string(text->GetSafeBufferPtr(), text->ByteLength());
}

std::string DescribeHeader(const CHeader& header)
{
    std::ostringstream out;
    DescribeAddresses(out, "sender", header.GetHeaderSender());
    DescribeAddresses(out, "from", header.GetHeaderFrom());
    DescribeAddresses(out, "to", header.GetHeaderTo());
    DescribeAddresses(out, "cc", header.GetHeaderCc());
    DescribeAddresses(out, "bcc", header.GetHeaderBcc());
    DescribeAddresses(out, "reply-to", header.GetHeaderReplyTo());
    if (DLinkedList* keywords = header.GetHeaderKeywords()) {
        out << "keywords:";
        for (unsigned long pos = keywords->GetFirstPos(); pos; pos = keywords->GetNextPos(pos))
            out << " [" << Str(static_cast<CharString*>(keywords->GetAtPos(pos))) << "]";
        out << "\n";
    }
    DescribeText(out, "subject", header.GetHeaderSubject());
    if (CDateTime* date = header.GetHeaderDateTime())
        out << "date: " << date->_mktime() << "\n";
    DescribeText(out, "x-mailer", header.GetHeaderXMailer());
    DescribeText(out, "content-base", header.GetHeaderContentBase());
    DescribeText(out, "vector", header.GetHeaderContentVector());
    DescribeText(out, "provider", header.GetHeaderContentProvider());
    DescribeText(out, "unsubscribe", header.GetHeaderContentUnsubscribe());
    return out.str();
}

std::string DescribeInfo(const CContentInfo& info)
{
    std::ostringstream out;
    out << "type: " << Str(info.GetTypeText()) << "/" << Str(info.GetSubTypeText()) << " (" << info.GetType()
        << "/" << info.GetSubType() << ")\n";
    DescribeParams(out, "params", info.GetTypeParams());
    if (info.GetDisposition() != CContentInfo::eUnknownDisposition)
        out << "disposition: " << CContentInfo::DispositionName(info.GetDisposition()) << "\n";
    DescribeParams(out, "disposition params", info.GetDispositionParams());
    if (info.GetEncoding() != CContentInfo::e7bit)
        out << "encoding: " << CContentInfo::EncodingName(info.GetEncoding()) << "\n";
    DescribeText(out, "description", info.GetDescription());
    DescribeText(out, "id", info.GetID());
    DescribeText(out, "location", info.GetLocation());
    DescribeText(out, "base", info.GetBase());
    return out.str();
}

std::string DescribeTree(const CContent* content)
{
    if (!content)
        return "<none>";
    const CContentInfo* info = content->GetContentInfo();
    std::string out = Str(info->GetTypeText()) + "/" + Str(info->GetSubTypeText());
    if (auto* leaf = dynamic_cast<const CDiscreteContent*>(content)) {
        out += "[";
        for (unsigned char c : leaf->GetDiscreteContentBuf()) {
            char escaped[8];
            if (c == '\r')
                out += "\\r";
            else if (c == '\n')
                out += "\\n";
            else if (c < 0x20 || c >= 0x7F)
                out += (std::snprintf(escaped, sizeof escaped, "\\x%02X", c), escaped);
            else
                out += static_cast<char>(c);
        }
        return out + "]";
    }
    if (auto* multipart = dynamic_cast<const CMultipartContent*>(content)) {
        out += "(";
        for (unsigned long i = 0; i < PartCount(multipart); ++i)
            out.append(i ? " " : "").append(DescribeTree(PartAt(multipart, i)));
        return out + ")";
    }
    if (auto* embedded = dynamic_cast<const CMessageContent*>(content)) {
        const CMessage* message = embedded->GetEmbeddedMessage();
        if (!message)
            return out + "{<none>}";
        return out + "{" + Str(message->GetMessageHeader()->GetHeaderSubject()) + ": " +
               DescribeTree(message->GetMessageContent()) + "}";
    }
    return out + "<skipped>";
}

std::string DataOf(const CContent* content)
{
    auto* leaf = dynamic_cast<const CDiscreteContent*>(content);
    return leaf ? leaf->GetDiscreteContentBuf() : std::string();
}

CContent* PartAt(const CContent* content, unsigned long index)
{
    auto* multipart = dynamic_cast<const CMultipartContent*>(content);
    if (!multipart || !multipart->GetMultipartContentsList() || index >= multipart->GetMultipartContentsList()->GetCount())
        return nullptr;
    return static_cast<CContent*>(multipart->GetMultipartContentsList()->GetAtIndex(index));
}

unsigned long PartCount(const CContent* content)
{
    auto* multipart = dynamic_cast<const CMultipartContent*>(content);
    return multipart && multipart->GetMultipartContentsList() ? multipart->GetMultipartContentsList()->GetCount() : 0;
}

std::string UseNewInstallFolder()
{
    std::string folder = qv::test::MakeTempDir("install");
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, qv::kProductKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                    nullptr, &key, nullptr);
    RegSetValueExA(key, "Install Directory", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(key);
    return folder;
}

} // namespace parser_test
