#pragma once
// CMessageContent: an embedded message (message/rfc822 and every message subtype other than
// partial and news). Owns the embedded CMessage.

#include "parser/CContent.h"

class CMessage;

class CMessageContent : public CContent {
public:
    explicit CMessageContent(CContentInfo* info);
    ~CMessageContent() override;

    using CContent::Parse;
    // Parses the part as a message of its own, read straight from in (decoded first when the part
    // is in base64 or quoted-printable). Beyond the nesting limit the part is skipped and no
    // message is kept; so is a message whose header cannot be read (logged).
    void Parse(std::istream& in, const PartBounds& bounds) override;
    void CheckForExtraHTMLSection(int flag) override;

    // Null when the part lay beyond the nesting limit or could not be read. Valid while the
    // content lives.
    CMessage* GetEmbeddedMessage() const { return m_message; }

private:
    CMessage* m_message = nullptr;
};
