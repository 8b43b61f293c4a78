#pragma once
// CDiscreteContent: a leaf part (application, audio, image, text, video, message/news) with its
// decoded bytes, in memory or, for a large part, in its body file.

#include "parser/CContent.h"

#include <cstdint>
#include <string>

class MemoryBudget;

class CDiscreteContent : public CContent {
public:
    explicit CDiscreteContent(CContentInfo* info);
    // Removes the body file that nobody took (ReleaseBodyFile).
    ~CDiscreteContent() override;

    using CContent::Parse;
    // Copies the part and decodes it in one pass: quoted-printable or base64 as the part's
    // encoding says, then text parts of a known character set converted into the system's code
    // page. Decoding is lenient: irregular input is logged as a warning and the part is kept.
    // A part that outgrows its share of memory (ParserLimits.h) goes on straight into a new
    // file of the Body folder, named as the part's body file is named (MakePartBodyFile); when
    // that file cannot be made or written, MachineFailure is thrown.
    void Parse(std::istream& in, const PartBounds& bounds) override;

    // How many bytes the decoded part has.
    std::uint64_t GetDecodedSize() const { return m_size; }
    // The decoded bytes of a part kept in memory; empty for a part in its body file. Valid while
    // the content lives.
    const std::string& GetDiscreteContentBuf() const { return m_data; }
    // The body file that holds the decoded bytes; "" for a part in memory.
    const std::string& GetBodyFile() const { return m_file; }
    // Hands the body file to the caller, who keeps or removes it from now on; its path.
    std::string ReleaseBodyFile();
    // The first count decoded bytes (all of them when the part is shorter).
    std::string GetDecodedPrefix(std::size_t count) const;
    // For a part that is dropped after its parse: frees its decoded bytes in memory and gives
    // them back to budget, the one the part was parsed with (null: none).
    void ReleaseMemory(MemoryBudget* budget);

private:
    class Output;

    std::string m_data;
    std::string m_file;
    std::uint64_t m_size = 0;
};
