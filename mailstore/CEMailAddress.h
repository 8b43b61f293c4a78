#pragma once
// CEMailAddress: one row of the table EMailAddress, an address of a stored header (the parser
// stores every address of the originator and destination fields). Record conventions: see
// CMsg.h.

#include "charstring/CharString.h"
#include "mailstore/CDBBase.h"
#include "mailstore/TextFields_private.h"

class CDBConnection;

class CEMailAddress : public CDBBase {
public:
    static const char* const s_pszDBTableName;
    static const char* const s_pszDBColNameUserID;
    static const char* const s_pszDBColNameHdrID;
    static const char* const s_pszDBColNameID;
    static const char* const s_pszDBColNamePerson;
    static const char* const s_pszDBColNameDomain;
    static const char* const s_pszDBColNameOrganization;
    static const char* const s_pszDBColNameAddress;
    static const char* const s_pszDBColNameName;

    CEMailAddress() = default;
    CEMailAddress(long ID, long userID, long hdrID) : m_userID(userID), m_hdrID(hdrID), m_ID(ID) {}

    // Inserts (userID, hdrID, person, domain, organization, address, name); refuses an object
    // that has an ID, or neither an address nor a name (a group's row has only its name). Unset
    // texts are stored empty.
    int DBCreate(CDBConnection* connection);
    int DBCreate(long userID, long hdrID, CDBConnection* connection);
    int DBCreate(long userID, long hdrID, const CharString* person, const CharString* domain,
                 const CharString* organization, const CharString* address, const CharString* name,
                 CDBConnection* connection);
    int DBCreate(long userID, long hdrID, const CharString* address, const CharString* name,
                 CDBConnection* connection);

    // Reads the row with the ID (userID, hdrID and the five texts); 1 when a row was read.
    int DBGet(CDBConnection* connection);
    int DBGet(long ID, CDBConnection* connection, long userID, long hdrID);

    // Writes userID, hdrID and every text that is set to the row with the ID.
    int DBUpdate(CDBConnection* connection);
    int DBUpdate(const CharString* address, const CharString* name, CDBConnection* connection);
    // Deletes the row with the ID (and its links to headers).
    int DBDelete(CDBConnection* connection);

    long DBGetAddressCount(CDBConnection* connection);
    long DBGetAddressCount(long userID, CDBConnection* connection);

    // One-column readers and writers by ID.
    long DBGetUserID(CDBConnection* connection);
    long DBGetHdrID(CDBConnection* connection);
    const CharString* DBGetPerson(CDBConnection* c) { return ReadText(kPerson, c); }
    const CharString* DBGetDomain(CDBConnection* c) { return ReadText(kDomain, c); }
    const CharString* DBGetOrganization(CDBConnection* c) { return ReadText(kOrganization, c); }
    const CharString* DBGetAddress(CDBConnection* c) { return ReadText(kAddress, c); }
    const CharString* DBGetName(CDBConnection* c) { return ReadText(kName, c); }
    const char* DBGetPersonCStr(CDBConnection* c) { return ReadTextCStr(kPerson, c); }
    const char* DBGetDomainCStr(CDBConnection* c) { return ReadTextCStr(kDomain, c); }
    const char* DBGetOrganizationCStr(CDBConnection* c) { return ReadTextCStr(kOrganization, c); }
    const char* DBGetAddressCStr(CDBConnection* c) { return ReadTextCStr(kAddress, c); }
    const char* DBGetNameCStr(CDBConnection* c) { return ReadTextCStr(kName, c); }
    int DBUpdatePerson(const CharString* v, CDBConnection* c) { return WriteText(kPerson, v, c); }
    int DBUpdateDomain(const CharString* v, CDBConnection* c) { return WriteText(kDomain, v, c); }
    int DBUpdateOrganization(const CharString* v, CDBConnection* c) { return WriteText(kOrganization, v, c); }
    int DBUpdateAddress(const CharString* v, CDBConnection* c) { return WriteText(kAddress, v, c); }
    int DBUpdateName(const CharString* v, CDBConnection* c) { return WriteText(kName, v, c); }

    void SetAllFields(long userID, long hdrID, const CharString* person, const CharString* domain,
                      const CharString* organization, const CharString* address, const CharString* name);
    void SetAllFields(long userID, long hdrID, const CharString* address, const CharString* name);

    void SetUserID(long userID) { m_userID = userID; }
    void SetHdrID(long hdrID) { m_hdrID = hdrID; }
    void SetID(long ID) { m_ID = ID; }
    void SetPerson(const CharString* v) { m_texts.Set(kPerson, v); }
    void SetPerson(const char* v) { m_texts.Set(kPerson, v); }
    void SetDomain(const CharString* v) { m_texts.Set(kDomain, v); }
    void SetDomain(const char* v) { m_texts.Set(kDomain, v); }
    void SetOrganization(const CharString* v) { m_texts.Set(kOrganization, v); }
    void SetOrganization(const char* v) { m_texts.Set(kOrganization, v); }
    void SetAddress(const CharString* v) { m_texts.Set(kAddress, v); }
    void SetAddress(const char* v) { m_texts.Set(kAddress, v); }
    void SetName(const CharString* v) { m_texts.Set(kName, v); }
    void SetName(const char* v) { m_texts.Set(kName, v); }

    long GetUserID() const { return m_userID; }
    long GetHdrID() const { return m_hdrID; }
    long GetID() const { return m_ID; }
    const CharString* GetPerson() const { return m_texts.Get(kPerson); }
    const CharString* GetDomain() const { return m_texts.Get(kDomain); }
    const CharString* GetOrganization() const { return m_texts.Get(kOrganization); }
    const CharString* GetAddress() const { return m_texts.Get(kAddress); }
    const CharString* GetName() const { return m_texts.Get(kName); }
    const char* GetPersonCStr() const { return m_texts.CStr(kPerson); }
    const char* GetDomainCStr() const { return m_texts.CStr(kDomain); }
    const char* GetOrganizationCStr() const { return m_texts.CStr(kOrganization); }
    const char* GetAddressCStr() const { return m_texts.CStr(kAddress); }
    const char* GetNameCStr() const { return m_texts.CStr(kName); }

    static const char* GetDBTableName() { return s_pszDBTableName; }
    static const char* GetDBColNameUserID() { return s_pszDBColNameUserID; }
    static const char* GetDBColNameHdrID() { return s_pszDBColNameHdrID; }
    static const char* GetDBColNameID() { return s_pszDBColNameID; }
    static const char* GetDBColNamePerson() { return s_pszDBColNamePerson; }
    static const char* GetDBColNameDomain() { return s_pszDBColNameDomain; }
    static const char* GetDBColNameOrganization() { return s_pszDBColNameOrganization; }
    static const char* GetDBColNameAddress() { return s_pszDBColNameAddress; }
    static const char* GetDBColNameName() { return s_pszDBColNameName; }

    // What a row needs: an address text, or at least a name.
    bool HasAddressOrName() const { return !GetAddress()->IsEmpty() || !GetName()->IsEmpty(); }

private:
    enum { kPerson, kDomain, kOrganization, kAddress, kName, kTextCount };
    static const char* const s_textColumns[kTextCount];

    const CharString* ReadText(int field, CDBConnection* connection);
    const char* ReadTextCStr(int field, CDBConnection* connection);
    int WriteText(int field, const CharString* value, CDBConnection* connection);

    long m_userID = 0;
    long m_hdrID = 0;
    long m_ID = 0;
    qv::db::TextFields<kTextCount> m_texts;
};
