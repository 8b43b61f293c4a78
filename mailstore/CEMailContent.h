#pragma once
// CEMailContent: one row of the table EMailContent, a stored MIME part of a message: its type,
// encoding, identifiers and the path of the decoded body file the parser wrote. The part keeps
// two parameter objects through which its Content-Type and Content-Disposition parameters are
// stored. Record conventions: see CMsg.h.

#include "charstring/CharString.h"
#include "mailstore/CDBBase.h"
#include "mailstore/CEMailContentParameter.h"
#include "mailstore/TextFields_private.h"

#include <memory>

class CDBConnection;

class CEMailContent : public CDBBase {
public:
    static const char* const s_pszDBTableName;
    static const char* const s_pszDBColNameID;
    static const char* const s_pszDBColNameHdrID;
    static const char* const s_pszDBColNameType;
    static const char* const s_pszDBColNameSubtype;
    static const char* const s_pszDBColNameEncoding;
    static const char* const s_pszDBColNameContentid;
    static const char* const s_pszDBColNameContentLocation;
    static const char* const s_pszDBColNameContentBase;
    static const char* const s_pszDBColNameParentHTMLFile;
    static const char* const s_pszDBColNameDescription;
    static const char* const s_pszDBColNameDigest;
    static const char* const s_pszDBColNameData;

    CEMailContent() = default;
    CEMailContent(long hdrID, long ID) : m_hdrID(hdrID), m_ID(ID) {}
    ~CEMailContent();

    // Inserts (hdrID, type, subtype, encoding, contentid, contentlocation, contentbase,
    // parentHTMLfile, description, digest, data), unset texts stored empty, and sets the ID.
    int DBCreate(CDBConnection* connection);
    // Store one parameter of the Content-Type (Content-Disposition) field of this part as a row
    // of its own, through the kept parameter (disposition) object.
    int DBCreateParameter(enumAttribute attribute, const CharString* value, CDBConnection* connection);
    int DBCreateDisposition(enumAttribute attribute, const CharString* value, CDBConnection* connection);
    // Rewrite the parameter row parameterID of this part.
    int DBUpdateParameter(long parameterID, enumAttribute attribute, const CharString* value,
                          CDBConnection* connection);
    int DBUpdateDisposition(long parameterID, enumAttribute attribute, const CharString* value,
                            CDBConnection* connection);
    // Reads the row whose ID and hdrID are the object's; 1 when a row was read.
    int DBGet(CDBConnection* connection);
    int DBGet(long hdrID, long ID, CDBConnection* connection);
    // Writes hdrID and every text that is set to the row with the ID; needs ID and hdrID.
    int DBUpdate(CDBConnection* connection);
    // Deletes the row with the ID and its parameter rows.
    int DBDelete(CDBConnection* connection);
    long DBGetContentCount(CDBConnection* connection);
    long DBGetContentCount(long hdrID, CDBConnection* connection);

    // One-column readers and writers by ID.
    long DBGetHdrID(CDBConnection* connection);
    int DBUpdateHdrID(long hdrID, CDBConnection* connection);
    const CharString* DBGetType(CDBConnection* c) { return ReadText(kType, c); }
    const CharString* DBGetSubtype(CDBConnection* c) { return ReadText(kSubtype, c); }
    const CharString* DBGetEncoding(CDBConnection* c) { return ReadText(kEncoding, c); }
    const CharString* DBGetContentid(CDBConnection* c) { return ReadText(kContentid, c); }
    const CharString* DBGetLocation(CDBConnection* c) { return ReadText(kLocation, c); }
    const CharString* DBGetBase(CDBConnection* c) { return ReadText(kBase, c); }
    const CharString* DBGetParentHTMLFile(CDBConnection* c) { return ReadText(kParentHTMLFile, c); }
    const CharString* DBGetDescription(CDBConnection* c) { return ReadText(kDescription, c); }
    const CharString* DBGetData(CDBConnection* c) { return ReadText(kData, c); }
    int DBUpdateType(const CharString* v, CDBConnection* c) { return WriteText(kType, v, c); }
    int DBUpdateSubtype(const CharString* v, CDBConnection* c) { return WriteText(kSubtype, v, c); }
    int DBUpdateEncoding(const CharString* v, CDBConnection* c) { return WriteText(kEncoding, v, c); }
    int DBUpdateContentid(const CharString* v, CDBConnection* c) { return WriteText(kContentid, v, c); }
    int DBUpdateLocation(const CharString* v, CDBConnection* c) { return WriteText(kLocation, v, c); }
    int DBUpdateBase(const CharString* v, CDBConnection* c) { return WriteText(kBase, v, c); }
    int DBUpdateParentHTMLFile(const CharString* v, CDBConnection* c) { return WriteText(kParentHTMLFile, v, c); }
    int DBUpdateDescription(const CharString* v, CDBConnection* c) { return WriteText(kDescription, v, c); }
    int DBUpdateData(const CharString* v, CDBConnection* c) { return WriteText(kData, v, c); }

    // Replace the kept parameter (disposition) object with a new one for this part; nothing is
    // stored.
    void SetParameter(enumAttribute attribute, const CharString* value);
    void SetDisposition(enumAttribute attribute, const CharString* value);
    const CEMailContentParameter* GetParameter() const { return m_parameter.get(); }
    const CEMailContentParameter* GetDisposition() const { return m_disposition.get(); }

    void SetID(long ID) { m_ID = ID; }
    void SetHdrID(long hdrID) { m_hdrID = hdrID; }
    // The enumeration forms store the code's name (CEMailContentParameter::MapMIMEType).
    void SetType(enumMIMEType type);
    void SetSubtype(enumMIMEType type);
    void SetType(const CharString* v) { m_texts.Set(kType, v); }
    void SetSubtype(const CharString* v) { m_texts.Set(kSubtype, v); }
    void SetEncoding(const CharString* v) { m_texts.Set(kEncoding, v); }
    void SetEncoding(const char* v) { m_texts.Set(kEncoding, v); }
    void SetContentid(const CharString* v) { m_texts.Set(kContentid, v); }
    void SetLocation(const CharString* v) { m_texts.Set(kLocation, v); }
    void SetBase(const CharString* v) { m_texts.Set(kBase, v); }
    void SetParentHTMLFile(const CharString* v) { m_texts.Set(kParentHTMLFile, v); }
    void SetDescription(const CharString* v) { m_texts.Set(kDescription, v); }
    void SetData(const CharString* v) { m_texts.Set(kData, v); }
    void SetData(const char* v) { m_texts.Set(kData, v); }

    long GetID() const { return m_ID; }
    long GetHdrID() const { return m_hdrID; }
    const CharString* GetType() const { return m_texts.Get(kType); }
    const CharString* GetSubtype() const { return m_texts.Get(kSubtype); }
    const CharString* GetEncoding() const { return m_texts.Get(kEncoding); }
    const CharString* GetContentid() const { return m_texts.Get(kContentid); }
    const CharString* GetLocation() const { return m_texts.Get(kLocation); }
    const CharString* GetBase() const { return m_texts.Get(kBase); }
    const CharString* GetParentHTMLFile() const { return m_texts.Get(kParentHTMLFile); }
    const CharString* GetDescription() const { return m_texts.Get(kDescription); }
    const CharString* GetDigest() const { return m_texts.Get(kDigest); }
    const CharString* GetData() const { return m_texts.Get(kData); }
    const char* GetDataCStr() const { return m_texts.CStr(kData); }

    static const char* GetDBTableName() { return s_pszDBTableName; }
    static const char* GetDBColNameID() { return s_pszDBColNameID; }
    static const char* GetDBColNameHdrID() { return s_pszDBColNameHdrID; }
    static const char* GetDBColNameData() { return s_pszDBColNameData; }

private:
    enum {
        kType,
        kSubtype,
        kEncoding,
        kContentid,
        kLocation,
        kBase,
        kParentHTMLFile,
        kDescription,
        kDigest,
        kData,
        kTextCount,
    };
    static const char* const s_textColumns[kTextCount];

    const CharString* ReadText(int field, CDBConnection* connection);
    int WriteText(int field, const CharString* value, CDBConnection* connection);
    int StoreParameter(std::unique_ptr<CEMailContentParameter>& kept, enumListType list, long parameterID,
                       enumAttribute attribute, const CharString* value, CDBConnection* connection);

    long m_hdrID = 0;
    long m_ID = 0;
    qv::db::TextFields<kTextCount> m_texts;
    std::unique_ptr<CEMailContentParameter> m_parameter;
    std::unique_ptr<CEMailContentParameter> m_disposition;
};
