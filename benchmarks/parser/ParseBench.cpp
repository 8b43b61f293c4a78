// The relay's MIME parser over the benchmark corpus: every message parsed and every leaf part
// decoded (ParseMessage does both), without the database.
//
//   parser_bench store CORPUS COUNT OUT   writes each message of the corpus (LF lines) in the
//                                         form the fetchers store it (CR LF lines, stuffed, end
//                                         line) as OUT/NNNNN.msg
//   parser_bench files DIR COUNT          parses DIR/NNNNN.msg, each read from its file
//   parser_bench memory DIR COUNT         reads them all first, then parses them from memory
//
// The parse modes print one line: "messages=N seconds=S leaves=L bytes=B" (leaf parts decoded
// and their decoded bytes, so that the work can be compared with the peer's).

#include "charstring/DLinkedList.h"
#include "parser/CDiscreteContent.h"
#include "parser/CMessage.h"
#include "parser/CMessageContent.h"
#include "parser/CMultipartContent.h"
#include "parser/ParseMessage.h"
#include "popfetch/MessageCodec.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <iterator>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

struct Totals {
    unsigned long leaves = 0;
    unsigned long long bytes = 0;
};

void Walk(const CContent* content, Totals* totals)
{
    if (!content)
        return;
    if (auto* leaf = dynamic_cast<const CDiscreteContent*>(content)) {
        ++totals->leaves;
        totals->bytes += leaf->GetDecodedSize();
    } else if (auto* multipart = dynamic_cast<const CMultipartContent*>(content)) {
        if (DLinkedList* parts = multipart->GetMultipartContentsList()) {
            for (unsigned long pos = parts->GetFirstPos(); pos; pos = parts->GetNextPos(pos))
                Walk(static_cast<const CContent*>(parts->GetAtPos(pos)), totals);
        }
    } else if (auto* embedded = dynamic_cast<const CMessageContent*>(content)) {
        if (const CMessage* message = embedded->GetEmbeddedMessage())
            Walk(message->GetMessageContent(), totals);
    }
}

// A read-only stream over bytes that stay where they are.
class MemoryBuf : public std::streambuf {
public:
    explicit MemoryBuf(const std::string& bytes)
    {
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }

protected:
    pos_type seekoff(off_type offset, std::ios::seekdir dir, std::ios::openmode which) override
    {
        if (dir == std::ios::beg)
            return seekpos(pos_type(offset), which);
        if (dir == std::ios::cur && offset == 0)
            return pos_type(gptr() - eback());
        return pos_type(off_type(-1));
    }
    pos_type seekpos(pos_type position, std::ios::openmode) override
    {
        off_type to = position;
        if (to < 0 || to > egptr() - eback())
            return pos_type(off_type(-1));
        setg(eback(), eback() + to, egptr());
        return position;
    }
};

std::string FileName(const std::string& dir, int n, const char* suffix)
{
    char name[32];
    std::snprintf(name, sizeof name, "/%05d%s", n, suffix);
    return dir + name;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Store(const std::string& corpus, int count, const std::string& out)
{
    for (int n = 1; n <= count; ++n) {
        std::string text = ReadAll(FileName(corpus, n, ".eml"));
        std::string crlf;
        crlf.reserve(text.size() + text.size() / 32);
        for (char c : text) {
            if (c == '\n')
                crlf.push_back('\r');
            crlf.push_back(c);
        }
        std::ofstream file(FileName(out, n, ".msg"), std::ios::binary | std::ios::trunc);
        file << qv::msg::StuffMessage(crlf);
        if (!file) {
            std::fprintf(stderr, "cannot write into %s\n", out.c_str());
            return 1;
        }
    }
    return 0;
}

void ParseOne(std::istream& in, Totals* totals)
{
    try {
        std::unique_ptr<CMessage> message(ParseMessage(&in));
        Walk(message->GetMessageContent(), totals);
    } catch (...) {
        std::fprintf(stderr, "a message could not be parsed\n");
        std::exit(1);
    }
}

int Parse(const std::string& mode, const std::string& dir, int count)
{
    Totals totals;
    std::vector<std::string> texts;
    if (mode == "memory") {
        for (int n = 1; n <= count; ++n)
            texts.push_back(ReadAll(FileName(dir, n, ".msg")));
    }
    auto start = std::chrono::steady_clock::now();
    for (int n = 1; n <= count; ++n) {
        if (mode == "memory") {
            MemoryBuf buf(texts[static_cast<std::size_t>(n - 1)]);
            std::istream in(&buf);
            ParseOne(in, &totals);
        } else {
            std::ifstream in(FileName(dir, n, ".msg"), std::ios::binary);
            ParseOne(in, &totals);
        }
    }
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("messages=%d seconds=%.3f leaves=%lu bytes=%llu\n", count, seconds.count(), totals.leaves, totals.bytes);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "store" && argc == 5)
        return Store(argv[2], std::atoi(argv[3]), argv[4]);
    if ((mode == "files" || mode == "memory") && argc == 4)
        return Parse(mode, argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: parser_bench store CORPUS COUNT OUT | files DIR COUNT | memory DIR COUNT\n");
    return 2;
}
