#pragma once
// Support code of the parser's tests: streams that hand out their bytes whole or one at a time, and
// short texts of the parsed model for comparing with expected values.

#include <istream>
#include <memory>
#include <streambuf>
#include <string>

class CharString;
class CContent;
class CContentInfo;
class CHeader;
class CMessage;
class DLinkedList;

namespace parser_test {

// How a stream hands its bytes to the reader: whole, or one byte per read, which catches any
// reader that takes more than it may or assumes a buffer holds all it needs.
enum class Feed { Whole, OneByte };
inline constexpr Feed kFeeds[] = {Feed::Whole, Feed::OneByte};
const char* FeedName(Feed feed);

// A seekable input stream over a copy of bytes.
class TestStream : public std::istream {
public:
    TestStream(std::string bytes, Feed feed);
    ~TestStream() override;

private:
    std::unique_ptr<std::streambuf> m_buf;
};

// Parses message text (CR LF lines) through its stored form, as a fetcher writes it.
std::unique_ptr<CMessage> ParseText(const std::string& text, Feed feed);
// Parses a stored message as it is.
std::unique_ptr<CMessage> ParseStored(const std::string& stored, Feed feed);

// The bytes of a text ("<null>" for a null pointer or the null string).
std::string Str(const CharString* text);
// One line per field that the header holds, e.g. "from: John <john@x>" (see the .cpp).
std::string DescribeHeader(const CHeader& header);
// "type/subtype" as written, the enumerators, the parameters and the other Content-* fields.
std::string DescribeInfo(const CContentInfo& info);
// The tree of a body, e.g. "multipart/mixed(text/plain[one\r\n] message/rfc822{Subject: text/plain[x]})":
// leaves with their decoded bytes (CR, LF and bytes outside ASCII escaped), multiparts with their
// parts, embedded messages with their subject and body, a content of no kind as "<skipped>".
std::string DescribeTree(const CContent* content);
// The decoded bytes of a leaf part ("" for other kinds).
std::string DataOf(const CContent* content);
// The parts of a multipart ("" for other kinds); index from 0.
CContent* PartAt(const CContent* content, unsigned long index);
unsigned long PartCount(const CContent* content);

// Points "Install Directory" at a new folder and returns it.
std::string UseNewInstallFolder();

} // namespace parser_test
