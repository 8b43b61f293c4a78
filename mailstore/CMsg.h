#pragma once
// CMsg: one row of the table Message: a stored message file, its owner, how it came to be and
// its processing state. Every stage of the relay selects the messages in the state it handles
// and moves them on (eMessageState).
//
// Record conventions (shared by every record class of the mail store):
// - Every method that reads or writes the database takes a CDBConnection* last; null means a
//   temporary connection for that one call.
// - Text accessors return the library's shared empty string (or "") when a text is unset; the
//   object owns its texts. Setters copy; null clears.
// - One-column readers read the column of the row with the object's ID into the member and
//   return it ("" or 0 when the row is missing); one-column writers set the member and write
//   that column (0 when no row has the ID).
// - DBCreate inserts a row and sets the object's ID to that row's ID; it refuses an object that
//   has an ID. Texts are stored and read whole: a text too long for its column is refused with
//   a log line, never cut.
// - Records are never copied.

#include "charstring/CharString.h"
#include "mailstore/CDBBase.h"
#include "mailstore/TextFields_private.h"

class CDBConnection;

enum eMessageState : long {
    eStateNew = 1,       // stored by a fetcher (or made by reassembly), waiting for the parser
    eStateParsed = 2,    // parsed and stored, waiting for the printing instructions
    eStateToPrint = 3,   // chosen for printing
    eStateProcessed = 4, // ready for the user's mail program; counted as unread
    eStateRetired = 5,   // no longer offered; deleted with its files once old enough
};

enum eMessageType : long {
    eTypeFetched = 1,     // a message as fetched (also the welcome message)
    eTypeReassembled = 2, // joined from a complete message/partial set
};

// Where a message goes once the parse, rule and print steps are done with it, printed or not: a
// fetched one to the user's mail program; a reassembled one out of the way, since the fragments it
// was joined from reach the mail program themselves.
inline eMessageState StateOnceProcessed(long type)
{
    return type == eTypeReassembled ? eStateRetired : eStateProcessed;
}

class CMsg : public CDBBase {
public:
    static const char* const s_pszDBTableName;
    static const char* const s_pszDBColNameID;
    static const char* const s_pszDBColNameUserID;
    static const char* const s_pszDBColNameType;
    static const char* const s_pszDBColNameData;
    static const char* const s_pszDBColNameDatetime;
    static const char* const s_pszDBColNameState;

    explicit CMsg(long ID = 0, long userID = 0);
    virtual ~CMsg();

    // Inserts the row (userID, type, data, MessageDateTime, state); an unset path is stored as
    // an empty text. 1 when the row is stored and the ID read; otherwise nothing is stored and
    // the ID stays 0. The longer forms set the members first.
    int DBCreate(CDBConnection* connection);
    int DBCreate(long userID, CDBConnection* connection);
    int DBCreate(long userID, eMessageType type, const CharString* data, long datetime, eMessageState state,
                 CDBConnection* connection);
    int DBCreate(long userID, eMessageType type, const char* data, long datetime, eMessageState state,
                 CDBConnection* connection);

    // Sets the member; with an ID, writes the state column. 0 without an ID (the member keeps
    // the new state) or when the row is missing.
    int DBUpdateState(eMessageState state, CDBConnection* connection);
    // Writes every column (the path only when set); needs an ID and a userID above 0.
    int DBUpdate(CDBConnection* connection);
    // Deletes the message row with its headers, addresses, address links, parts and part
    // parameters, all or nothing. 1 also when there is nothing to delete (no ID).
    int DBDelete(CDBConnection* connection);

    // SELECT COUNT(*) of all messages, of a user's, or of a user's in one state; 0 on failure.
    long DBGetMsgCount(CDBConnection* connection);
    long DBGetMsgCount(long userID, CDBConnection* connection);
    long DBGetMsgCount(long userID, eMessageState state, CDBConnection* connection);

    // The IDs of a user's messages (in one state); the array belongs to the object.
    const long* DBGetIDArray(long userID, long* count, CDBConnection* connection);
    const long* DBGetIDArray(eMessageState state, long userID, long* count, CDBConnection* connection);

    // One-column readers by ID.
    long DBGetUserID(CDBConnection* connection);
    eMessageType DBGetType(CDBConnection* connection);
    const CharString* DBGetData(CDBConnection* connection);
    const char* DBGetDataCStr(CDBConnection* connection);
    long DBGetDatetime(CDBConnection* connection);
    eMessageState DBGetState(CDBConnection* connection);

    void SetID(long ID) { m_ID = ID; }
    void SetUserID(long userID) { m_userID = userID; }
    void SetType(eMessageType type) { m_type = type; }
    void SetData(const CharString* data) { m_texts.Set(kData, data); }
    void SetData(const char* data) { m_texts.Set(kData, data); }
    void SetDatetime(long datetime) { m_datetime = datetime; }
    void SetState(eMessageState state) { m_state = state; }

    long GetID() const { return m_ID; }
    long GetUserID() const { return m_userID; }
    eMessageType GetType() const { return m_type; }
    const CharString* GetData() const { return m_texts.Get(kData); }
    const char* GetDataCStr() const { return m_texts.CStr(kData); }
    long GetDatetime() const { return m_datetime; }
    eMessageState GetState() const { return m_state; }

    static const char* GetDBTableName() { return s_pszDBTableName; }
    static const char* GetDBColNameID() { return s_pszDBColNameID; }
    static const char* GetDBColNameUserID() { return s_pszDBColNameUserID; }
    static const char* GetDBColNameType() { return s_pszDBColNameType; }
    static const char* GetDBColNameData() { return s_pszDBColNameData; }
    static const char* GetDBColNameDatetime() { return s_pszDBColNameDatetime; }
    static const char* GetDBColNameState() { return s_pszDBColNameState; }

protected:
    enum { kData, kTextCount };

    long ReadLong(const char* column, CDBConnection* connection);

    long m_ID;
    long m_userID;
    eMessageType m_type = static_cast<eMessageType>(0);
    qv::db::TextFields<kTextCount> m_texts;
    long m_datetime = 0;
    eMessageState m_state = static_cast<eMessageState>(0);
};
