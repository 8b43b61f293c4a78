#include "parser/CContentInfo.h"

#include "charstring/CharString.h"
#include "charstring/DLinkedList.h"
#include "parser/CDiscreteContent.h"
#include "parser/CMessageContent.h"
#include "parser/CMultipartContent.h"
#include "parser/CPartialContent.h"
#include "parser/HeaderTextEncoding.h"
#include "parser/OwnedList.h"
#include "parser/ParserText.h"

namespace {

void Replace(CharString*& field, CharString* value)
{
    if (field != value)
        delete field;
    field = value;
}

// A charset whose text the system shows: one of the parser's table, or any that iconv converts
// (the printer reads a text part in its charset).
bool IsShownCharset(const CharString& charset)
{
    return ConverterForCharset(charset.GetSafeBufferPtr()) != TextConverter::None ||
           CharsetTextToUtf8(TextOf(&charset), {}).has_value();
}

bool FallsBackToOctetStream(MIMETYPE type)
{
    return type == eMimeApplication || type == eMimeAudio || type == eMimeImage || type == eMimeMessage ||
           type == eMimeVideo;
}

bool IsTopLevelType(MIMETYPE type)
{
    return FallsBackToOctetStream(type) || type == eMimeMultipart || type == eMimeText;
}

} // namespace

CContentInfo::CContentInfo(MIMETYPE type, MIMETYPE subtype)
    : m_typeText(new CharString(MimeTypeName(type))),
      m_subtypeText(new CharString(MimeTypeName(subtype))),
      m_type(type),
      m_subtype(subtype)
{
}

CContentInfo::~CContentInfo()
{
    delete m_typeText;
    delete m_subtypeText;
    DeleteList(m_typeParams);
    DeleteList(m_dispositionParams);
    delete m_description;
    delete m_digest;
    delete m_id;
    delete m_location;
    delete m_base;
}

void CContentInfo::SetType(CharString* type, CharString* subtype, DLinkedList* parameters)
{
    Replace(m_typeText, type);
    Replace(m_subtypeText, subtype);
    m_type = MimeTypeFromName(m_typeText ? m_typeText->GetSafeBufferPtr() : nullptr);
    m_subtype = MimeTypeFromName(m_subtypeText ? m_subtypeText->GetSafeBufferPtr() : nullptr);
    if (TextOf(m_subtypeText).empty()) {
        // No subtype: no media type at all (RFC 2045 5.2 reads such a field as text/plain).
        m_type = eMimeText;
        m_subtype = eMimePlain;
    } else if (!IsTopLevelType(m_type)) {
        // A type this system does not know is still somebody's data (RFC 2049 2).
        m_type = eMimeApplication;
        m_subtype = eMimeOctetStream;
    } else if (m_subtype == eMimeUnknown && FallsBackToOctetStream(m_type)) {
        m_type = eMimeApplication;
        m_subtype = eMimeOctetStream;
    } else if (m_subtype == eMimeUnknown && m_type == eMimeText) {
        m_subtype = eMimePlain;
    }
    SetTypeParams(parameters);
}

void CContentInfo::SetTypeParams(DLinkedList* parameters)
{
    if (m_typeParams != parameters)
        DeleteList(m_typeParams);
    m_typeParams = parameters;
    // A charset means something only to text (RFC 2046 4.1.2); other types ignore it.
    CharString* charset = GetTypeParam(CParameter::eCharset);
    if (m_type == eMimeText && charset && !IsShownCharset(*charset)) {
        m_type = eMimeApplication;
        m_subtype = eMimeOctetStream;
    }
}

void CContentInfo::SetDisposition(eDisposition disposition, DLinkedList* parameters)
{
    m_disposition = disposition;
    if (m_dispositionParams != parameters)
        DeleteList(m_dispositionParams);
    m_dispositionParams = parameters;
}

void CContentInfo::SetID(CharString* id)
{
    Replace(m_id, id);
}

void CContentInfo::SetLocation(CharString* location)
{
    Replace(m_location, location);
}

void CContentInfo::SetDescription(CharString* description)
{
    MakeStoredHeaderText(description);
    Replace(m_description, description);
}

void CContentInfo::SetBase(CharString* base)
{
    RemoveSpaces(base);
    Replace(m_base, base);
}

void CContentInfo::SetDigest(CharString* digest)
{
    delete digest;
}

CharString* CContentInfo::FindParam(DLinkedList* parameters, CParameter::eAttribute attribute)
{
    if (!parameters)
        return nullptr;
    for (unsigned long pos = parameters->GetFirstPos(); pos; pos = parameters->GetNextPos(pos)) {
        auto* parameter = static_cast<CParameter*>(parameters->GetAtPos(pos));
        if (parameter->GetAttribute() == attribute)
            return parameter->GetValue();
    }
    return nullptr;
}

CharString* CContentInfo::GetTypeParam(CParameter::eAttribute attribute) const
{
    return FindParam(m_typeParams, attribute);
}

CharString* CContentInfo::GetDispositionParam(CParameter::eAttribute attribute) const
{
    return FindParam(m_dispositionParams, attribute);
}

CContent* CContentInfo::CreateContentFromType()
{
    switch (m_type) {
    case eMimeApplication:
    case eMimeAudio:
    case eMimeImage:
    case eMimeText:
    case eMimeVideo:
        return new CDiscreteContent(this);
    case eMimeMessage:
        if (m_subtype == eMimeNews)
            return new CDiscreteContent(this);
        if (m_subtype == eMimePartial)
            return new CPartialContent(this);
        return new CMessageContent(this);
    case eMimeMultipart:
        return new CMultipartContent(this);
    default:
        return new CContent(this);
    }
}

void CContentInfo::DeleteList(DLinkedList* parameters)
{
    DeleteOwnedList<CParameter>(parameters);
}
