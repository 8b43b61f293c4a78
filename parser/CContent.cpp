#include "parser/CContent.h"

#include "charstring/CharString.h"
#include "parser/CContentInfo.h"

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

PartEnd CContent::Parse(std::istream& in, const PartBounds& bounds)
{
    return FlushContent(in, bounds);
}

void CContent::CheckForExtraHTMLSection(int) {}

PartEnd CContent::FlushContent(std::istream& in, const PartBounds& bounds)
{
    return ReadPart(in, bounds.boundary, nullptr);
}

PartEnd CContent::CopyContent(std::istream& in, std::ostream& out, const PartBounds& bounds)
{
    PartEnd end = ReadPart(in, bounds.boundary, [&out](std::string_view bytes) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    });
    if (out.bad())
        throw "Could not write a temporary file";
    return end;
}
