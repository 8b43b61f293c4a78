#pragma once
// CContentInfo: the Content-* fields of a message or part and its MIME parameters.
//
// Ownership: the object owns its texts and both parameter lists with every CParameter in them.
// The content object made by CreateContentFromType owns the CContentInfo.

#include "parser/CParameter.h"
#include "parser/MimeVocabulary.h"

class CharString;
class CContent;
class DLinkedList;

class CContentInfo {
public:
    enum eEncoding {
        e7bit = 0,
        eQuotedPrintable = 1,
        eBase64 = 2,
        e8bit = 3,
        eBinary = 4,
        eUnknownEncoding = 5,
        // x-uuencode and its other names (TransferDecoders.h); stored as an unknown encoding.
        eUUEncode = 6,
    };
    enum eDisposition {
        eInline = 0,
        eAttachment = 1,
        eUnknownDisposition = 2,
    };

    // The type and subtype texts start as the enumerators' names.
    CContentInfo(MIMETYPE type, MIMETYPE subtype);
    virtual ~CContentInfo();
    CContentInfo(const CContentInfo&) = delete;
    CContentInfo& operator=(const CContentInfo&) = delete;

    // Takes over all three; the texts stay as written. A type without a subtype (the grammar
    // gives it an empty one) makes the enumerators text/plain; a type other than application,
    // audio, image, message, multipart, text and video makes them application/octet-stream, as
    // do unknown subtypes of application, audio, image, message and video; an unknown subtype of
    // text makes it text/plain.
    void SetType(CharString* type, CharString* subtype, DLinkedList* parameters);
    // Takes over the list. On a text type, a charset parameter naming a character set that the
    // system can neither convert nor show (iconv does not know it) makes the enumerators
    // application/octet-stream (the texts stay); other types ignore the charset.
    void SetTypeParams(DLinkedList* parameters);
    void SetDisposition(eDisposition disposition, DLinkedList* parameters);
    void SetEncoding(eEncoding encoding) { m_encoding = encoding; }
    // The setters take over their text.
    void SetID(CharString* id);
    void SetLocation(CharString* location);
    // Kept as UTF-8 (HeaderTextEncoding.h).
    void SetDescription(CharString* description);
    // Kept with every space removed.
    void SetBase(CharString* base);
    // Content-MD5 takes no part in parsing or storing: the text is dropped.
    void SetDigest(CharString* digest);

    // The value of the first parameter with that attribute, or null.
    CharString* GetTypeParam(CParameter::eAttribute attribute) const;
    CharString* GetDispositionParam(CParameter::eAttribute attribute) const;

    CharString* GetTypeText() const { return m_typeText; }
    CharString* GetSubTypeText() const { return m_subtypeText; }
    MIMETYPE GetType() const { return m_type; }
    MIMETYPE GetSubType() const { return m_subtype; }
    DLinkedList* GetTypeParams() const { return m_typeParams; }
    eDisposition GetDisposition() const { return m_disposition; }
    DLinkedList* GetDispositionParams() const { return m_dispositionParams; }
    eEncoding GetEncoding() const { return m_encoding; }
    CharString* GetDescription() const { return m_description; }
    CharString* GetDigest() const { return m_digest; }
    CharString* GetID() const { return m_id; }
    CharString* GetLocation() const { return m_location; }
    CharString* GetBase() const { return m_base; }

    // The content object for the type (a leaf, an embedded message, a multipart, a
    // message/partial fragment, or CContent for enumerators of no type), which takes over this
    // object. SetType never leaves the enumerators without a type.
    CContent* CreateContentFromType();

    // Deletes a parameter list with its parameters (null is allowed).
    static void DeleteList(DLinkedList* parameters);

    // Names ignore case; unknown names give eUnknownEncoding / eUnknownDisposition.
    static eEncoding EncodingFromName(const char* name);
    static const char* EncodingName(eEncoding encoding);
    static eDisposition DispositionFromName(const char* name);
    static const char* DispositionName(eDisposition disposition);

private:
    static CharString* FindParam(DLinkedList* parameters, CParameter::eAttribute attribute);

    CharString* m_typeText = nullptr;
    CharString* m_subtypeText = nullptr;
    MIMETYPE m_type;
    MIMETYPE m_subtype;
    DLinkedList* m_typeParams = nullptr;
    eDisposition m_disposition = eUnknownDisposition;
    DLinkedList* m_dispositionParams = nullptr;
    eEncoding m_encoding = e7bit;
    CharString* m_description = nullptr;
    CharString* m_digest = nullptr;
    CharString* m_id = nullptr;
    CharString* m_location = nullptr;
    CharString* m_base = nullptr;
};
