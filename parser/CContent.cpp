#include "parser/CContent.h"

#include "charstring/CharString.h"
#include "parser/CContentInfo.h"

#include <istream>
#include <ostream>

CContent::CContent(CContentInfo* info) : m_info(info) {}

CContent::~CContent()
{
    delete m_info;
}

CharString CContent::Parse(std::istream&) const
{
    return CharString();
}

void CContent::Parse(std::istream& in, const PartBounds&)
{
    FlushContent(in);
}

void CContent::ParseBody(std::istream& in, const std::string& bodyStart, const PartBounds& bounds)
{
    if (bodyStart.empty() || !in.rdbuf()) {
        Parse(in, bounds);
        return;
    }
    PrefixedStreamBuf body(bodyStart, in.rdbuf());
    std::istream text(&body);
    Parse(text, bounds);
    in.setstate(std::ios::eofbit);
}

void CContent::CheckForExtraHTMLSection(int) {}

void CContent::FlushContent(std::istream& in)
{
    ReadPart(in, std::string(), nullptr);
}

void CContent::CopyContent(std::istream& in, std::ostream& out)
{
    ReadPart(in, std::string(), [&out](std::string_view bytes) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    });
    if (out.bad())
        throw "Could not write a temporary file";
}
