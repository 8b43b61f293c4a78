#include "parser/CDiscreteContent.h"

#include "charstring/CharString.h"
#include "parser/BodyFiles.h"
#include "parser/CContentInfo.h"
#include "parser/ParserFailure.h"
#include "parser/ParserLimits.h"
#include "parser/ParserLog.h"
#include "parser/TextConversion.h"
#include "parser/TransferDecoders.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

void WriteAll(int fd, const std::string& bytes)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw MachineFailure("Could not write a decoded part to its body file.");
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

} // namespace

// Where a part's decoded bytes go: its memory while the part stays within its share, then its
// body file. Decoders append to Buffer(); Commit() then takes what they appended.
class CDiscreteContent::Output {
public:
    Output(CDiscreteContent& part, MemoryBudget* budget) : m_part(part), m_budget(budget) {}
    ~Output()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    std::string* Buffer() { return m_fd < 0 ? &m_part.m_data : &m_pending; }

    void Commit()
    {
        if (m_fd >= 0) {
            WriteAll(m_fd, m_pending);
            m_written += m_pending.size();
            m_pending.clear();
            return;
        }
        const std::size_t size = m_part.m_data.size();
        if (size <= kPartMemoryBytes && (!m_budget || m_budget->Take(size - m_charged))) {
            m_charged = size;
            return;
        }
        if (m_budget)
            m_budget->Give(m_charged);
        m_charged = 0;
        MoveToFile();
    }

    // The part is complete.
    void Close()
    {
        if (m_fd < 0) {
            m_part.m_size = m_part.m_data.size();
            return;
        }
        int fd = std::exchange(m_fd, -1);
        if (close(fd) != 0)
            throw MachineFailure("Could not write a decoded part to its body file.");
        m_part.m_size = m_written;
    }

private:
    void MoveToFile()
    {
        m_part.m_file = MakePartBodyFile(m_part.GetContentInfo());
        m_fd = open(m_part.m_file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (m_fd < 0)
            throw MachineFailure("Could not write a decoded part to its body file.");
        WriteAll(m_fd, m_part.m_data);
        m_written = m_part.m_data.size();
        std::string().swap(m_part.m_data);
    }

    CDiscreteContent& m_part;
    MemoryBudget* m_budget;
    std::size_t m_charged = 0; // of the budget, for the bytes in memory
    int m_fd = -1;
    std::uint64_t m_written = 0;
    std::string m_pending;
};

namespace {

// The transfer decoding of a part in 7bit, 8bit or binary: its bytes as they are.
struct CopyDecoder {
    void Put(std::string_view in, std::string* out) { out->append(in); }
    std::size_t Irregularities() const { return 0; }
};

// Decodes the text of the part as it is read, converting it when convert is set; the number of
// irregularities the decoding met.
template <typename Decoder, typename Output>
std::size_t DecodeInto(std::istream& in, bool convert, Output& out)
{
    Decoder decoder;
    JisToShiftJisConverter converter;
    std::string piece;
    auto put = [&](auto decode) {
        if (!convert) {
            decode(out.Buffer());
        } else {
            piece.clear();
            decode(&piece);
            converter.Put(piece, out.Buffer());
        }
        out.Commit();
    };
    ReadPart(in, std::string(), [&](std::string_view raw) {
        put([&](std::string* to) { decoder.Put(raw, to); });
    });
    if constexpr (requires(std::string* to) { decoder.Finish(to); })
        put([&](std::string* to) { decoder.Finish(to); });
    if (convert) {
        converter.Finish(out.Buffer());
        out.Commit();
    }
    return decoder.Irregularities();
}

} // namespace

CDiscreteContent::CDiscreteContent(CContentInfo* info) : CContent(info) {}

CDiscreteContent::~CDiscreteContent()
{
    if (!m_file.empty())
        unlink(m_file.c_str());
}

void CDiscreteContent::Parse(std::istream& in, const PartBounds& bounds)
{
    CContentInfo* info = GetContentInfo();
    CharString* charset = info->GetTypeParam(CParameter::eCharset);
    TextConverter converter = charset ? ConverterForCharset(charset->GetSafeBufferPtr()) : TextConverter::None;
    // Only the ISO-2022-JP conversion changes bytes; the byte copy of the ISO-8859 sets does not.
    const bool convert = info->GetType() == eMimeText && converter == TextConverter::JisToShiftJis;
    const CContentInfo::eEncoding encoding = info->GetEncoding();

    Output out(*this, bounds.budget);
    std::size_t irregular = 0;
    if (encoding == CContentInfo::eQuotedPrintable) {
        irregular = DecodeInto<QuotedPrintableDecoder>(in, convert, out);
    } else if (encoding == CContentInfo::eBase64) {
        irregular = DecodeInto<Base64Decoder>(in, convert, out);
    } else if (encoding == CContentInfo::eUUEncode) {
        irregular = DecodeInto<UuDecoder>(in, convert, out);
    } else {
        irregular = DecodeInto<CopyDecoder>(in, convert, out);
    }
    out.Close();
    if (irregular > 0)
        ParserLog(kLogWarning, "possibly corrupted data");
}

std::string CDiscreteContent::ReleaseBodyFile()
{
    return std::exchange(m_file, std::string());
}

std::string CDiscreteContent::GetDecodedPrefix(std::size_t count) const
{
    if (m_file.empty())
        return m_data.substr(0, count);
    std::string prefix(static_cast<std::size_t>(std::min<std::uint64_t>(count, m_size)), '\0');
    int fd = open(m_file.c_str(), O_RDONLY | O_CLOEXEC);
    ssize_t got = fd < 0 ? -1 : pread(fd, prefix.data(), prefix.size(), 0);
    if (fd >= 0)
        close(fd);
    prefix.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return prefix;
}

void CDiscreteContent::ReleaseMemory(MemoryBudget* budget)
{
    // A part in memory holds exactly what it took from the budget (Output::Commit).
    if (budget)
        budget->Give(m_data.size());
    std::string().swap(m_data);
}
