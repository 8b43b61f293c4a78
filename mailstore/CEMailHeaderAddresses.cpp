// CEMailHeader: the address slots, storing them and walking the stored ones.
#include "mailstore/CEMailHeader.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/ConnectionScope_private.h"
#include "mailstore/IDCursor_private.h"
#include "mailstore/Transaction_private.h"

void CEMailHeader::SetAddress(EMailAddressType kind, const CharString* address, const CharString* name)
{
    SetAddress(kind, nullptr, nullptr, nullptr, address, name);
}

void CEMailHeader::SetAddress(EMailAddressType kind, const CharString* person, const CharString* domain,
                              const CharString* organization, const CharString* address, const CharString* name)
{
    if (!IsAddressKind(kind) || (!person && !domain && !organization && !address && !name))
        return;
    auto slot = std::make_unique<CEMailAddress>();
    slot->SetAllFields(0, m_msgID, person, domain, organization, address, name);
    m_slots[kind] = std::move(slot);
}

const CEMailAddress* CEMailHeader::GetAddress(EMailAddressType kind) const
{
    return IsAddressKind(kind) ? m_slots[kind].get() : nullptr;
}

int CEMailHeader::DBCreateAddress(EMailAddressType kind, CDBConnection* connection)
{
    if (!IsAddressKind(kind) || !m_slots[kind] || m_msgID <= 0 || m_ID <= 0)
        return 0;
    qv::db::ConnectionScope scope(connection);
    return scope.Get() ? StoreSlot(kind, scope.Get()) : 0;
}

int CEMailHeader::StoreSlot(EMailAddressType kind, CDBConnection* connection)
{
    CEMailAddress& address = *m_slots[kind];
    if (address.GetID() != 0 || !address.HasAddressOrName())
        return 0;
    // The address row and its link are one unit: an address without its link is never left.
    int stored = qv::db::InTransaction(
        connection,
        [&] {
            CEMailAddressType link;
            return address.DBCreate(0, m_ID, connection) &&
                   link.DBCreate(kind, m_ID, address.GetID(), connection);
        },
        DBIsolation::Snapshot);
    if (!stored)
        address.SetID(0); // its row, if any, was rolled back
    return stored;
}

int CEMailHeader::DBCreateAddress(EMailAddressType kind, const CharString* address, const CharString* name,
                                  CDBConnection* connection)
{
    SetAddress(kind, address, name);
    return DBCreateAddress(kind, connection);
}

int CEMailHeader::DBCreateAddress(EMailAddressType kind, const CharString* person, const CharString* domain,
                                  const CharString* organization, const CharString* address, const CharString* name,
                                  CDBConnection* connection)
{
    SetAddress(kind, person, domain, organization, address, name);
    return DBCreateAddress(kind, connection);
}

int CEMailHeader::DBUpdateAddress(EMailAddressType kind, CDBConnection* connection)
{
    if (!IsAddressKind(kind) || !m_slots[kind] || m_msgID <= 0 || m_ID <= 0)
        return 0;
    return m_slots[kind]->DBUpdate(connection);
}

int CEMailHeader::DBUpdateAddress(EMailAddressType kind, const CharString* address, const CharString* name,
                                  CDBConnection* connection)
{
    if (!IsAddressKind(kind))
        return 0;
    // Keep the slot's object (and with it the ID of its row); only its texts change.
    if (m_slots[kind]) {
        m_slots[kind]->SetAddress(address);
        m_slots[kind]->SetName(name);
    } else {
        SetAddress(kind, address, name);
    }
    return DBUpdateAddress(kind, connection);
}

CEMailAddress* CEMailHeader::DBGetAddress(EMailAddressType kind, int first, CDBConnection* connection)
{
    if (!IsAddressKind(kind) || !connection)
        return nullptr;
    if (first) {
        m_walk = std::make_unique<qv::db::IDCursor>(
            connection, "SELECT addressID FROM EMailAddressType WHERE hdrID = ? AND type = ? ORDER BY addressID",
            std::initializer_list<DBValue>{m_ID, static_cast<long>(kind)});
        m_walkKind = kind;
    } else if (!m_walk || m_walkKind != kind) {
        return nullptr;
    }
    long addressID = 0;
    if (!m_walk->Next(addressID)) {
        m_walk.reset();
        return nullptr;
    }
    if (!m_slots[kind])
        m_slots[kind] = std::make_unique<CEMailAddress>();
    // A failed read returns null and leaves the walk open for the next address.
    return m_slots[kind]->DBGet(addressID, connection, 0, m_ID) ? m_slots[kind].get() : nullptr;
}
