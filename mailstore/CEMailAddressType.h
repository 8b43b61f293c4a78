#pragma once
// CEMailAddressType: one row of the table EMailAddressType, which links a header to one of its
// addresses with the kind of field it came from. The table has no ID column. Record
// conventions: see CMsg.h.

#include "mailstore/CDBBase.h"

class CDBConnection;

// The kind of an address field; also the slot number in CEMailHeader (slot 1 is never filled).
enum EMailAddressType : long {
    eAddrFrom = 2,
    eAddrSender = 3,
    eAddrReplyTo = 4,
    eAddrTo = 5,
    eAddrCc = 6,
    eAddrBcc = 7,
};

class CEMailAddressType : public CDBBase {
public:
    static const char* const s_pszDBTableName;
    static const char* const s_pszDBColNameHdrID;
    static const char* const s_pszDBColNameAddressID;
    static const char* const s_pszDBColNameType;

    CEMailAddressType() = default;
    CEMailAddressType(EMailAddressType type, long hdrID, long addressID)
        : m_hdrID(hdrID), m_addressID(addressID), m_type(type)
    {
    }

    // Inserts (type, hdrID, addressID); needs all three non-zero. No ID is read back.
    int DBCreate(CDBConnection* connection);
    int DBCreate(EMailAddressType type, long hdrID, long addressID, CDBConnection* connection);

    // The type (addressID) of the first row with this hdrID, kept in the member.
    EMailAddressType DBGetType(CDBConnection* connection);
    long DBGetAddressID(CDBConnection* connection);

    // Set the member and write its column of the rows matched by the other key: hdrID by
    // addressID, addressID by hdrID, type by hdrID. 0 when no row matched.
    int DBUpdateHdrID(long hdrID, CDBConnection* connection);
    int DBUpdateAddressID(long addressID, CDBConnection* connection);
    int DBUpdateType(EMailAddressType type, CDBConnection* connection);

    void SetHdrID(long hdrID) { m_hdrID = hdrID; }
    void SetAddressID(long addressID) { m_addressID = addressID; }
    void SetType(EMailAddressType type) { m_type = type; }
    long GetHdrID() const { return m_hdrID; }
    long GetAddressID() const { return m_addressID; }
    EMailAddressType GetType() const { return m_type; }

    static const char* GetDBTableName() { return s_pszDBTableName; }
    static const char* GetDBColNameHdrID() { return s_pszDBColNameHdrID; }
    static const char* GetDBColNameAddressID() { return s_pszDBColNameAddressID; }
    static const char* GetDBColNameType() { return s_pszDBColNameType; }

private:
    long m_hdrID = 0;
    long m_addressID = 0;
    EMailAddressType m_type = static_cast<EMailAddressType>(0);
};
