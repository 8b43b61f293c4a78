#pragma once
// CEMailHeader: one row of the table EMailHeader, the stored header of a message (or of a
// message embedded in it), with seven address slots, one per EMailAddressType, through which
// its addresses are stored (EMailAddress + EMailAddressType) and walked. Record conventions: see
// CMsg.h. The header owns its address objects, its content object and its address walk.

#include "charstring/CharString.h"
#include "mailstore/CDBBase.h"
#include "mailstore/CEMailAddress.h"
#include "mailstore/CEMailAddressType.h"
#include "mailstore/CEMailContent.h"
#include "mailstore/CEMailReceived.h"
#include "mailstore/TextFields_private.h"

#include <memory>

class CDBConnection;

namespace qv::db {
class IDCursor;
}

class CEMailHeader : public CDBBase {
public:
    static const char* const s_pszDBTableName;
    static const char* const s_pszDBColNameMsgID;
    static const char* const s_pszDBColNameID;
    static const char* const s_pszDBColNameDate;
    static const char* const s_pszDBColNameSubject;
    static const char* const s_pszDBColNamePartialFilename;
    static const char* const s_pszDBColNameNumber;
    static const char* const s_pszDBColNameTotal;
    static const char* const s_pszDBColNamePartialID;
    static const char* const s_pszDBColNameSubType;
    static const char* const s_pszDBColNameContentBase;
    static const char* const s_pszDBColNameContentProvider;
    static const char* const s_pszDBColNameContentUnsubscribe;
    static const char* const s_pszDBColNameContentVector;
    static const char* const s_pszDBColNameMessageid;
    static const char* const s_pszDBColNameInReplyTo;
    static const char* const s_pszDBColNameComment;
    static const char* const s_pszDBColNameEncrypted;

    CEMailHeader(long msgID = 0, long ID = 0, long date = 0);
    ~CEMailHeader();

    // ---- Rows ----
    // Inserts the header (every unset text stored empty) and sets the ID to the new row's.
    // Needs a connection of the caller's (no temporary one) and a msgID above 0.
    int DBCreate(CDBConnection* connection);
    // Writes every column of the row with the ID (the texts that are set); needs msgID and ID.
    int DBUpdate(CDBConnection* connection);
    // Deletes the row with the msgID and ID, with its addresses, links, parts and parameters.
    int DBDelete(CDBConnection* connection);
    long DBGetHeaderCount(CDBConnection* connection);
    long DBGetHeaderCount(long msgID, CDBConnection* connection);
    // Keywords and extra content are not kept: these store nothing and return 1.
    long DBCreateKeyword() { return 1; }
    long DBCreateKeyword(CharString&) { return 1; }
    long DBCreateContent() { return 1; }

    // ---- Addresses ----
    // Replaces the slot of that kind with a new address holding the texts (userID 0, hdrID the
    // msgID) when at least one text is given; other kinds are ignored.
    void SetAddress(EMailAddressType kind, const CharString* address, const CharString* name);
    void SetAddress(EMailAddressType kind, const CharString* person, const CharString* domain,
                    const CharString* organization, const CharString* address, const CharString* name);
    const CEMailAddress* GetAddress(EMailAddressType kind) const;
    // Stores the slot of that kind: its EMailAddress row (userID 0, hdrID the header's ID) and
    // the EMailAddressType row that links it, both or neither. Needs msgID and ID above 0 and
    // a slot with an address text or a name (a group's row: its name, no address). 1 when
    // stored.
    int DBCreateAddress(EMailAddressType kind, CDBConnection* connection);
    int DBCreateAddress(EMailAddressType kind, const CharString* address, const CharString* name,
                        CDBConnection* connection);
    int DBCreateAddress(EMailAddressType kind, const CharString* person, const CharString* domain,
                        const CharString* organization, const CharString* address, const CharString* name,
                        CDBConnection* connection);
    // Writes the slot's address row back; the forms with texts set them in the slot first.
    int DBUpdateAddress(EMailAddressType kind, CDBConnection* connection);
    int DBUpdateAddress(EMailAddressType kind, const CharString* address, const CharString* name,
                        CDBConnection* connection);
    // Walks the header's addresses of one kind in the order they were stored: first non-zero
    // starts a walk. Each call returns the next address (in the slot of that kind, overwritten
    // by the next call) or null at the end, where the walk closes. A walk needs the caller's
    // connection, open until the walk ends; each header walks on its own.
    CEMailAddress* DBGetAddress(EMailAddressType kind, int first, CDBConnection* connection);

    // ---- Content ----
    // Replaces the kept content object with a new one whose data is the text; null deletes it.
    void SetContent(const CharString* data);
    CEMailContent* GetContent() const { return m_content.get(); }
    CEMailReceived* GetReceived() const { return m_received.get(); }

    // ---- Numbers ----
    void SetMsgID(long msgID) { m_msgID = msgID; }
    void SetID(long ID) { m_ID = ID; }
    void SetDate(long date) { m_date = date; }
    void SetPartialNumber(long number) { m_partialNumber = number; }
    void SetPartialTotal(long total) { m_partialTotal = total; }
    long GetMsgID() const { return m_msgID; }
    long GetID() const { return m_ID; }
    long GetDate() const { return m_date; }
    long GetNumber() const { return m_partialNumber; }
    long GetTotal() const { return m_partialTotal; }
    long DBGetDate(CDBConnection* c) { return m_date = ReadNumber(s_pszDBColNameDate, c); }
    long DBGetNumber(CDBConnection* c) { return m_partialNumber = ReadNumber(s_pszDBColNameNumber, c); }
    long DBGetTotal(CDBConnection* c) { return m_partialTotal = ReadNumber(s_pszDBColNameTotal, c); }
    int DBUpdateDate(long v, CDBConnection* c) { return WriteNumber(m_date, s_pszDBColNameDate, v, c); }
    int DBUpdateNumber(long v, CDBConnection* c) { return WriteNumber(m_partialNumber, s_pszDBColNameNumber, v, c); }
    int DBUpdateTotal(long v, CDBConnection* c) { return WriteNumber(m_partialTotal, s_pszDBColNameTotal, v, c); }

    // ---- Texts: setters, accessors, one-column readers and writers ----
    void SetSubject(const char* v) { m_texts.Set(kSubject, v); }
    void SetSubject(const CharString* v) { m_texts.Set(kSubject, v); }
    void SetPartialFilename(const char* v) { m_texts.Set(kPartialFilename, v); }
    void SetPartialFilename(const CharString* v) { m_texts.Set(kPartialFilename, v); }
    void SetPartialID(const char* v) { m_texts.Set(kPartialID, v); }
    void SetPartialID(const CharString* v) { m_texts.Set(kPartialID, v); }
    void SetSubType(const char* v) { m_texts.Set(kSubType, v); }
    void SetSubType(const CharString* v) { m_texts.Set(kSubType, v); }
    void SetContentBase(const char* v) { m_texts.Set(kContentBase, v); }
    void SetContentBase(const CharString* v) { m_texts.Set(kContentBase, v); }
    void SetContentVector(const char* v) { m_texts.Set(kContentVector, v); }
    void SetContentVector(const CharString* v) { m_texts.Set(kContentVector, v); }
    void SetContentProvider(const char* v) { m_texts.Set(kContentProvider, v); }
    void SetContentProvider(const CharString* v) { m_texts.Set(kContentProvider, v); }
    void SetContentUnsubscribe(const char* v) { m_texts.Set(kContentUnsubscribe, v); }
    void SetContentUnsubscribe(const CharString* v) { m_texts.Set(kContentUnsubscribe, v); }
    void SetMessageid(const char* v) { m_texts.Set(kMessageid, v); }
    void SetMessageid(const CharString* v) { m_texts.Set(kMessageid, v); }
    void SetInReplyTo(const char* v) { m_texts.Set(kInReplyTo, v); }
    void SetInReplyTo(const CharString* v) { m_texts.Set(kInReplyTo, v); }
    void SetComment(const char* v) { m_texts.Set(kComment, v); }
    void SetComment(const CharString* v) { m_texts.Set(kComment, v); }
    void SetEncrypted(const char* v) { m_texts.Set(kEncrypted, v); }
    void SetEncrypted(const CharString* v) { m_texts.Set(kEncrypted, v); }
    const CharString* GetSubject() const { return m_texts.Get(kSubject); }
    const char* GetSubjectCStr() const { return m_texts.CStr(kSubject); }
    const CharString* GetPartialFilename() const { return m_texts.Get(kPartialFilename); }
    const char* GetPartialFilenameCStr() const { return m_texts.CStr(kPartialFilename); }
    const CharString* GetPartialID() const { return m_texts.Get(kPartialID); }
    const char* GetPartialIDCStr() const { return m_texts.CStr(kPartialID); }
    const CharString* GetSubType() const { return m_texts.Get(kSubType); }
    const char* GetSubTypeCStr() const { return m_texts.CStr(kSubType); }
    const CharString* GetContentBase() const { return m_texts.Get(kContentBase); }
    const char* GetContentBaseCStr() const { return m_texts.CStr(kContentBase); }
    const CharString* GetContentVector() const { return m_texts.Get(kContentVector); }
    const char* GetContentVectorCStr() const { return m_texts.CStr(kContentVector); }
    const CharString* GetContentProvider() const { return m_texts.Get(kContentProvider); }
    const char* GetContentProviderCStr() const { return m_texts.CStr(kContentProvider); }
    const CharString* GetContentUnsubscribe() const { return m_texts.Get(kContentUnsubscribe); }
    const char* GetContentUnsubscribeCStr() const { return m_texts.CStr(kContentUnsubscribe); }
    const CharString* GetMessageid() const { return m_texts.Get(kMessageid); }
    const char* GetMessageidCStr() const { return m_texts.CStr(kMessageid); }
    const CharString* GetInReplyTo() const { return m_texts.Get(kInReplyTo); }
    const char* GetInReplyToCStr() const { return m_texts.CStr(kInReplyTo); }
    const CharString* GetComment() const { return m_texts.Get(kComment); }
    const char* GetCommentCStr() const { return m_texts.CStr(kComment); }
    const CharString* GetEncrypted() const { return m_texts.Get(kEncrypted); }
    const char* GetEncryptedCStr() const { return m_texts.CStr(kEncrypted); }
    const CharString* DBGetSubject(CDBConnection* c) { return ReadText(kSubject, c); }
    const char* DBGetSubjectCStr(CDBConnection* c) { return ReadTextCStr(kSubject, c); }
    const CharString* DBGetPartialFilename(CDBConnection* c) { return ReadText(kPartialFilename, c); }
    const char* DBGetPartialFilenameCStr(CDBConnection* c) { return ReadTextCStr(kPartialFilename, c); }
    const CharString* DBGetPartialID(CDBConnection* c) { return ReadText(kPartialID, c); }
    const char* DBGetPartialIDCStr(CDBConnection* c) { return ReadTextCStr(kPartialID, c); }
    const CharString* DBGetSubType(CDBConnection* c) { return ReadText(kSubType, c); }
    const char* DBGetSubTypeCStr(CDBConnection* c) { return ReadTextCStr(kSubType, c); }
    const CharString* DBGetContentBase(CDBConnection* c) { return ReadText(kContentBase, c); }
    const char* DBGetContentBaseCStr(CDBConnection* c) { return ReadTextCStr(kContentBase, c); }
    const CharString* DBGetContentVector(CDBConnection* c) { return ReadText(kContentVector, c); }
    const char* DBGetContentVectorCStr(CDBConnection* c) { return ReadTextCStr(kContentVector, c); }
    const CharString* DBGetContentProvider(CDBConnection* c) { return ReadText(kContentProvider, c); }
    const char* DBGetContentProviderCStr(CDBConnection* c) { return ReadTextCStr(kContentProvider, c); }
    const CharString* DBGetContentUnsubscribe(CDBConnection* c) { return ReadText(kContentUnsubscribe, c); }
    const char* DBGetContentUnsubscribeCStr(CDBConnection* c) { return ReadTextCStr(kContentUnsubscribe, c); }
    const CharString* DBGetMessageid(CDBConnection* c) { return ReadText(kMessageid, c); }
    const char* DBGetMessageidCStr(CDBConnection* c) { return ReadTextCStr(kMessageid, c); }
    const CharString* DBGetInReplyTo(CDBConnection* c) { return ReadText(kInReplyTo, c); }
    const char* DBGetInReplyToCStr(CDBConnection* c) { return ReadTextCStr(kInReplyTo, c); }
    const CharString* DBGetComment(CDBConnection* c) { return ReadText(kComment, c); }
    const char* DBGetCommentCStr(CDBConnection* c) { return ReadTextCStr(kComment, c); }
    const CharString* DBGetEncrypted(CDBConnection* c) { return ReadText(kEncrypted, c); }
    const char* DBGetEncryptedCStr(CDBConnection* c) { return ReadTextCStr(kEncrypted, c); }
    int DBUpdateSubject(const CharString* v, CDBConnection* c) { return WriteText(kSubject, v, c); }
    int DBUpdateSubject(const char* v, CDBConnection* c) { return WriteText(kSubject, v, c); }
    int DBUpdatePartialFilename(const CharString* v, CDBConnection* c) { return WriteText(kPartialFilename, v, c); }
    int DBUpdatePartialFilename(const char* v, CDBConnection* c) { return WriteText(kPartialFilename, v, c); }
    int DBUpdatePartialID(const CharString* v, CDBConnection* c) { return WriteText(kPartialID, v, c); }
    int DBUpdatePartialID(const char* v, CDBConnection* c) { return WriteText(kPartialID, v, c); }
    int DBUpdateSubType(const CharString* v, CDBConnection* c) { return WriteText(kSubType, v, c); }
    int DBUpdateSubType(const char* v, CDBConnection* c) { return WriteText(kSubType, v, c); }
    int DBUpdateContentBase(const CharString* v, CDBConnection* c) { return WriteText(kContentBase, v, c); }
    int DBUpdateContentBase(const char* v, CDBConnection* c) { return WriteText(kContentBase, v, c); }
    int DBUpdateContentVector(const CharString* v, CDBConnection* c) { return WriteText(kContentVector, v, c); }
    int DBUpdateContentVector(const char* v, CDBConnection* c) { return WriteText(kContentVector, v, c); }
    int DBUpdateContentProvider(const CharString* v, CDBConnection* c) { return WriteText(kContentProvider, v, c); }
    int DBUpdateContentProvider(const char* v, CDBConnection* c) { return WriteText(kContentProvider, v, c); }
    int DBUpdateContentUnsubscribe(const CharString* v, CDBConnection* c)
    {
        return WriteText(kContentUnsubscribe, v, c);
    }
    int DBUpdateContentUnsubscribe(const char* v, CDBConnection* c) { return WriteText(kContentUnsubscribe, v, c); }
    int DBUpdateMessageid(const CharString* v, CDBConnection* c) { return WriteText(kMessageid, v, c); }
    int DBUpdateMessageid(const char* v, CDBConnection* c) { return WriteText(kMessageid, v, c); }
    int DBUpdateInReplyTo(const CharString* v, CDBConnection* c) { return WriteText(kInReplyTo, v, c); }
    int DBUpdateInReplyTo(const char* v, CDBConnection* c) { return WriteText(kInReplyTo, v, c); }
    int DBUpdateComment(const CharString* v, CDBConnection* c) { return WriteText(kComment, v, c); }
    int DBUpdateComment(const char* v, CDBConnection* c) { return WriteText(kComment, v, c); }
    int DBUpdateEncrypted(const CharString* v, CDBConnection* c) { return WriteText(kEncrypted, v, c); }
    int DBUpdateEncrypted(const char* v, CDBConnection* c) { return WriteText(kEncrypted, v, c); }
    // The name the parser knows the const char* form of SetInReplyTo by.
    void SeInReplyTo(const char* v) { m_texts.Set(kInReplyTo, v); }

    static const char* GetDBTableName() { return s_pszDBTableName; }
    static const char* GetDBColNameMsgID() { return s_pszDBColNameMsgID; }
    static const char* GetDBColNameID() { return s_pszDBColNameID; }
    static const char* GetDBColNameDate() { return s_pszDBColNameDate; }
    static const char* GetDBColNameSubject() { return s_pszDBColNameSubject; }
    static const char* GetDBColNamePartialFilename() { return s_pszDBColNamePartialFilename; }
    static const char* GetDBColNameNumber() { return s_pszDBColNameNumber; }
    static const char* GetDBColNameTotal() { return s_pszDBColNameTotal; }
    static const char* GetDBColNamePartialID() { return s_pszDBColNamePartialID; }
    static const char* GetDBColNameSubType() { return s_pszDBColNameSubType; }
    static const char* GetDBColNameContentBase() { return s_pszDBColNameContentBase; }
    static const char* GetDBColNameContentProvider() { return s_pszDBColNameContentProvider; }
    static const char* GetDBColNameContentUnsubscribe() { return s_pszDBColNameContentUnsubscribe; }
    static const char* GetDBColNameContentVector() { return s_pszDBColNameContentVector; }
    static const char* GetDBColNameMessageid() { return s_pszDBColNameMessageid; }
    static const char* GetDBColNameInReplyTo() { return s_pszDBColNameInReplyTo; }
    static const char* GetDBColNameComment() { return s_pszDBColNameComment; }
    static const char* GetDBColNameEncrypted() { return s_pszDBColNameEncrypted; }

private:
    enum {
        kSubject,
        kPartialFilename,
        kPartialID,
        kSubType,
        kContentBase,
        kContentProvider,
        kContentUnsubscribe,
        kContentVector,
        kMessageid,
        kInReplyTo,
        kComment,
        kEncrypted,
        kTextCount,
    };
    static constexpr int kSlots = 8; // indexed by EMailAddressType; 0 and 1 stay empty
    static const char* const s_textColumns[kTextCount];

    static bool IsAddressKind(EMailAddressType kind) { return kind >= eAddrFrom && kind <= eAddrBcc; }
    const CharString* ReadText(int field, CDBConnection* connection);
    const char* ReadTextCStr(int field, CDBConnection* connection);
    int WriteText(int field, const CharString* value, CDBConnection* connection);
    int WriteText(int field, const char* value, CDBConnection* connection);
    long ReadNumber(const char* column, CDBConnection* connection);
    int WriteNumber(long& member, const char* column, long value, CDBConnection* connection);
    int StoreSlot(EMailAddressType kind, CDBConnection* connection);

    long m_msgID;
    long m_ID;
    long m_date;
    long m_partialNumber = 0;
    long m_partialTotal = 0;
    qv::db::TextFields<kTextCount> m_texts;
    std::unique_ptr<CEMailAddress> m_slots[kSlots];
    std::unique_ptr<CEMailReceived> m_received;
    std::unique_ptr<CEMailContent> m_content;
    std::unique_ptr<qv::db::IDCursor> m_walk; // the address walk in progress
    EMailAddressType m_walkKind = static_cast<EMailAddressType>(0);
};
