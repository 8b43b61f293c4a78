#pragma once
// CMessage: one parsed message, its header and its body. Destroying it destroys the whole tree.

class CharString;
class CContent;
class CHeader;

class CMessage {
public:
    // Takes over all three.
    CMessage(CHeader* header, CContent* content, CharString* name);
    virtual ~CMessage();
    CMessage(const CMessage&) = delete;
    CMessage& operator=(const CMessage&) = delete;

    CHeader* GetMessageHeader() const { return m_header; }
    CContent* GetMessageContent() const { return m_content; }
    CharString* GetMessageName() const { return m_name; }

    // A mailer whose X-Mailer begins with "Mozilla" sends a text part and then the same text as
    // HTML in a multipart/mixed; the repeated text part is dropped (throughout the tree).
    void CheckForExtraHTMLSection();

private:
    CHeader* m_header;
    CContent* m_content;
    CharString* m_name;
};
