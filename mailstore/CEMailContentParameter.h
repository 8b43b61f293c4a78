#pragma once
// CEMailContentParameter: one row of the table EMailContentParameter, a parameter of the
// Content-Type or Content-Disposition field of a stored part. Record conventions: see CMsg.h.

#include "charstring/CharString.h"
#include "mailstore/CDBBase.h"
#include "mailstore/TextFields_private.h"

class CDBConnection;

// The field a parameter belongs to.
enum enumListType : long {
    eListContentType = 0,
    eListDisposition = 1,
    eListUnset = 2, // a new parameter object
};

// A parameter's name, numbered as the parser numbers them.
enum enumAttribute : long {
    eAttributeType = 0,
    eAttributePadding = 1,
    eAttributeId = 2,
    eAttributeNumber = 3,
    eAttributeTotal = 4,
    eAttributeAccessType = 5,
    eAttributeExpiration = 6,
    eAttributeSize = 7,
    eAttributePermission = 8,
    eAttributeName = 9,
    eAttributeSite = 10,
    eAttributeDir = 11,
    eAttributeMode = 12,
    eAttributeServer = 13,
    eAttributeSubject = 14,
    eAttributeBoundary = 15,
    eAttributeCharset = 16,
    eAttributeFilename = 17,
    eAttributeUnknown = 18, // also a new parameter object
};

// MIME type and subtype codes of the setters' enumeration forms (MapMIMEType gives the names).
enum enumMIMEType : long {
    eMIMEApplication = 0,
    eMIMEOctetStream = 1,
    eMIMEPostscript = 2,
    eMIMEMsword = 3,
    eMIMEAudio = 4,
    eMIMEBasic = 5,
    eMIMEImage = 6,
    eMIMEGIF = 7,
    eMIMEJPEG = 8,
    eMIMEMessage = 9,
    eMIMERFC822 = 10,
    eMIMEPartial = 11,
    eMIMEPartialBody = 12,
    eMIMENews = 13,
    eMIMEMultipart = 14,
    eMIMEMixed = 15,
    eMIMEParallel = 16,
    eMIMEDigest = 17,
    eMIMEAlternative = 18,
    eMIMEText = 19,
    eMIMEPlain = 20,
    eMIMERichText = 21,
    eMIMEEnriched = 22,
    eMIMEHtml = 23,
    eMIMEVideo = 24,
    eMIMEMPEG = 25,
};

class CEMailContentParameter : public CDBBase {
public:
    static const char* const s_pszDBTableName;
    static const char* const s_pszDBColNameContentID;
    static const char* const s_pszDBColNameID;
    static const char* const s_pszDBColNameParameterType;
    static const char* const s_pszDBColNameAttributeType;
    static const char* const s_pszDBColNameValue;

    // List type eListUnset, attribute eAttributeUnknown, no value.
    explicit CEMailContentParameter(long contentID = 0, long ID = 0) : m_contentID(contentID), m_ID(ID) {}

    // Inserts (contentID, parameterType, attributeType, data); refuses an object that has an
    // ID. An unset value is stored empty.
    int DBCreate(CDBConnection* connection);
    int DBCreate(enumListType listType, enumAttribute attribute, CDBConnection* connection);
    // Writes contentID, parameterType, attributeType and (when set) data to the row with the
    // ID; needs ID and contentID above 0.
    int DBUpdate(CDBConnection* connection);
    int DBUpdate(enumListType listType, enumAttribute attribute, CDBConnection* connection);
    int DBDelete(CDBConnection* connection);

    // One-column readers and writers by ID.
    long DBGetContentID(CDBConnection* connection);
    enumListType DBGetParameterType(CDBConnection* connection);
    enumAttribute DBGetAttributeType(CDBConnection* connection);
    const CharString* DBGetValue(CDBConnection* connection);
    const char* DBGetValueCStr(CDBConnection* connection);
    int DBUpdateValue(const CharString* value, CDBConnection* connection);
    int DBUpdateValue(const char* value, CDBConnection* connection);
    int DBUpdateContentID(long contentID, CDBConnection* connection);
    int DBUpdateParameterType(enumListType listType, CDBConnection* connection);
    int DBUpdateAttribute(enumAttribute attribute, CDBConnection* connection);

    // The name of a MIME code ("Application", "octet-stream", ...); empty for an unknown code.
    static void MapMIMEType(enumMIMEType type, CharString* out);

    void SetContentID(long contentID) { m_contentID = contentID; }
    void SetID(long ID) { m_ID = ID; }
    void SetParameterType(enumListType listType) { m_parameterType = listType; }
    void SetAttributeType(enumAttribute attribute) { m_attributeType = attribute; }
    void SetValue(const CharString* value) { m_value.Set(0, value); }
    // A null text stores an empty text.
    void SetValue(const char* value) { m_value.Set(0, value ? value : ""); }

    long GetContentID() const { return m_contentID; }
    long GetID() const { return m_ID; }
    enumListType GetParameterType() const { return m_parameterType; }
    enumAttribute GetAttributeType() const { return m_attributeType; }
    const CharString* GetValue() const { return m_value.Get(0); }
    const char* GetValueCStr() const { return m_value.CStr(0); }

    static const char* GetDBTableName() { return s_pszDBTableName; }
    static const char* GetDBColNameContentID() { return s_pszDBColNameContentID; }
    static const char* GetDBColNameID() { return s_pszDBColNameID; }
    static const char* GetDBColNameParameterType() { return s_pszDBColNameParameterType; }
    static const char* GetDBColNameAttributeType() { return s_pszDBColNameAttributeType; }
    static const char* GetDBColNameValue() { return s_pszDBColNameValue; }

private:
    long ReadNumber(const char* column, CDBConnection* connection);
    int WriteNumber(const char* column, long value, CDBConnection* connection);

    long m_contentID;
    long m_ID;
    enumListType m_parameterType = eListUnset;
    enumAttribute m_attributeType = eAttributeUnknown;
    qv::db::TextFields<1> m_value;
};
