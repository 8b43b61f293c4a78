// OutputHeader: the EMailHeader row of a parsed message and its address rows.

#include "charstring/CharString.h"
#include "charstring/DLinkedList.h"
#include "mailstore/CEMailMessage.h"
#include "parser/CAddress.h"
#include "parser/CContent.h"
#include "parser/CDateTime.h"
#include "parser/CHeader.h"
#include "parser/OutputMessage_private.h"

namespace {

long NumberParam(const CContentInfo* info, CParameter::eAttribute attribute)
{
    CharString* value = info->GetTypeParam(attribute);
    return value ? value->ToInt() : 0;
}

void StoreAddress(CEMailHeader* row, EMailAddressType kind, CAddress* address, CDBConnection* connection)
{
    switch (address->GetAddressType()) {
    case CAddress::eInternetAddress: {
        auto* mailbox = static_cast<CInternetAddress*>(address);
        row->DBCreateAddress(kind, mailbox->GetAddressAddress(), mailbox->GetAddressName(), connection);
        break;
    }
    case CAddress::eGroup: {
        // The members first, with the group's kind, then the group's own name.
        auto* group = static_cast<CGroup*>(address);
        if (DLinkedList* members = group->GetGroupAddresses()) {
            for (unsigned long pos = members->GetFirstPos(); pos; pos = members->GetNextPos(pos))
                StoreAddress(row, kind, static_cast<CAddress*>(members->GetAtPos(pos)), connection);
        }
        row->DBCreateAddress(kind, nullptr, group->GetAddressName(), connection);
        break;
    }
    case CAddress::ePlain:
        // A plain address keeps its address text as its name.
        row->DBCreateAddress(kind, address->GetAddressName(), nullptr, connection);
        break;
    }
}

// A failed address insert loses that address only; storing goes on.
void StoreAddresses(CEMailHeader* row, const CHeader* header, CDBConnection* connection)
{
    const struct {
        DLinkedList* list;
        EMailAddressType kind;
    } lists[] = {
        {header->GetHeaderSender(), eAddrSender}, {header->GetHeaderFrom(), eAddrFrom},
        {header->GetHeaderTo(), eAddrTo},         {header->GetHeaderCc(), eAddrCc},
        {header->GetHeaderBcc(), eAddrBcc},       {header->GetHeaderReplyTo(), eAddrReplyTo},
    };
    for (const auto& entry : lists) {
        if (!entry.list)
            continue;
        for (unsigned long pos = entry.list->GetFirstPos(); pos; pos = entry.list->GetNextPos(pos))
            StoreAddress(row, entry.kind, static_cast<CAddress*>(entry.list->GetAtPos(pos)), connection);
    }
}

} // namespace

long OutputHeader(CDBConnection* connection, CEMailMessage* message, CHeader* header, CContent* content)
{
    CEMailHeader* row = message->GetHeaderPtr();
    row->SetMsgID(message->GetID());
    if (CDateTime* date = header->GetHeaderDateTime())
        row->SetDate(static_cast<long>(date->_mktime()));
    row->SetSubject(header->GetHeaderSubject());
    row->SetContentBase(header->GetHeaderContentBase());
    row->SetContentVector(header->GetHeaderContentVector());
    row->SetContentUnsubscribe(header->GetHeaderContentUnsubscribe());
    row->SetContentProvider(header->GetHeaderContentProvider());
    const CContentInfo* info = content->GetContentInfo();
    row->SetPartialNumber(NumberParam(info, CParameter::eNumber));
    row->SetPartialTotal(NumberParam(info, CParameter::eTotal));
    row->SetPartialID(info->GetTypeParam(CParameter::eId));
    row->SetSubType(header->GetHeaderSubType());
    row->SetPartialFilename(header->GetHeaderPartialFilename());
    if (!row->DBCreate(connection))
        return 0;
    StoreAddresses(row, header, connection);
    // Keywords are not kept by the store (CEMailHeader::DBCreateKeyword stores nothing).
    return row->GetID();
}
