#pragma once
// CHeader: the originator, destination and descriptive fields of a message header.
//
// Ownership: the header owns its address lists with every address in them, its keyword list with
// every text, its texts and its date. Every setter takes over what it is given and deletes what
// it replaces.

#include "parser/MimeVocabulary.h"

#include <iosfwd>
#include <string>

class CDateTime;
class CContentInfo;
class CharString;
class DLinkedList;
class MemoryBudget;

// Which header is read: a message's own header, or the header of a part inside a multipart. A
// Content-Base field belongs to the message in the first and to the part in the second.
enum class HeaderKind { Message, Part };

class CHeader {
public:
    CHeader() = default;
    virtual ~CHeader();
    CHeader(const CHeader&) = delete;
    CHeader& operator=(const CHeader&) = delete;

    // Address lists (of CAddress*): each address's texts are made UTF-8
    // (CheckFor2022JPStrings).
    virtual void SetFrom(DLinkedList* list);
    virtual void SetSender(DLinkedList* list);
    virtual void SetToRecipients(DLinkedList* list);
    virtual void SetCcRecipients(DLinkedList* list);
    virtual void SetBccRecipients(DLinkedList* list);
    virtual void SetReplyRecipients(DLinkedList* list);
    // A list of CharString*.
    virtual void SetKeywords(DLinkedList* list);
    // Kept as UTF-8 (HeaderTextEncoding.h).
    virtual void SetSubject(CharString* text);
    // Kept as they are.
    virtual void SetSubType(CharString* text);
    virtual void SetPartialFilename(CharString* text);
    // Kept with every space removed.
    virtual void SetContentBase(CharString* text);
    virtual void SetDateTime(CDateTime* date);
    // Kept as UTF-8 (HeaderTextEncoding.h).
    virtual void SetXMailer(CharString* text);
    virtual void SetXContentVector(CharString* text);
    virtual void SetXContentProvider(CharString* text);
    virtual void SetXContentUnsubscribe(CharString* text);

    // Reads a header from in, fills this header and returns a new CContentInfo (made with the
    // default type and subtype) filled with the Content-* fields; the caller owns it. The stream
    // then stands on the first byte of the body, except after a header that lacks its empty
    // line: then the first bytes of the body were read to find where the header ends, and go to
    // *bodyStart (dropped when bodyStart is null; see HeaderBlock.h). The addresses, keywords
    // and parameters read take from budget, the message's (ParserLimits.h; null: no limit).
    // Fields that do not parse are dropped; only a failure of the scanner throws (a text), and
    // then nothing is returned.
    virtual CContentInfo* Parse(std::istream& in, MIMETYPE defaultType, MIMETYPE defaultSubtype,
                                HeaderKind kind = HeaderKind::Message, std::string* bodyStart = nullptr,
                                MemoryBudget* budget = nullptr);

    DLinkedList* GetHeaderSender() const { return m_sender; }
    DLinkedList* GetHeaderFrom() const { return m_from; }
    DLinkedList* GetHeaderTo() const { return m_to; }
    DLinkedList* GetHeaderCc() const { return m_cc; }
    DLinkedList* GetHeaderBcc() const { return m_bcc; }
    DLinkedList* GetHeaderReplyTo() const { return m_replyTo; }
    DLinkedList* GetHeaderKeywords() const { return m_keywords; }
    CharString* GetHeaderSubject() const { return m_subject; }
    CharString* GetHeaderSubType() const { return m_subtype; }
    CharString* GetHeaderPartialFilename() const { return m_partialFilename; }
    CharString* GetHeaderContentBase() const { return m_contentBase; }
    CDateTime* GetHeaderDateTime() const { return m_date; }
    CharString* GetHeaderXMailer() const { return m_xMailer; }
    CharString* GetHeaderContentVector() const { return m_contentVector; }
    CharString* GetHeaderContentProvider() const { return m_contentProvider; }
    CharString* GetHeaderContentUnsubscribe() const { return m_contentUnsubscribe; }

    // Deletes an address list with its addresses (null is allowed).
    static void DeleteList(DLinkedList* list);

private:
    static void ReplaceAddresses(DLinkedList*& field, DLinkedList* list);

    DLinkedList* m_sender = nullptr;
    DLinkedList* m_from = nullptr;
    DLinkedList* m_to = nullptr;
    DLinkedList* m_cc = nullptr;
    DLinkedList* m_bcc = nullptr;
    DLinkedList* m_replyTo = nullptr;
    DLinkedList* m_keywords = nullptr;
    CharString* m_subject = nullptr;
    CharString* m_contentBase = nullptr;
    CharString* m_xMailer = nullptr;
    CharString* m_contentVector = nullptr;
    CharString* m_contentProvider = nullptr;
    CharString* m_contentUnsubscribe = nullptr;
    CharString* m_partialFilename = nullptr;
    CharString* m_subtype = nullptr;
    CDateTime* m_date = nullptr;
};
