#pragma once
// CDiscreteContent: a leaf part (application, audio, image, text, video, message/news) with its
// decoded bytes.

#include "parser/CContent.h"

#include <string>

class CDiscreteContent : public CContent {
public:
    explicit CDiscreteContent(CContentInfo* info);

    using CContent::Parse;
    // Copies the part and decodes it: quoted-printable or base64 as the part's encoding says, then
    // text parts of a known character set converted into the system's code page. Decoding is
    // lenient: irregular input is logged as a warning and the part is kept.
    PartEnd Parse(std::istream& in, const PartBounds& bounds) override;

    // The decoded bytes. Valid while the content lives.
    const std::string& GetDiscreteContentBuf() const { return m_data; }

private:
    std::string m_data;
};
