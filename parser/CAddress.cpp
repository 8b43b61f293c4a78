#include "parser/CAddress.h"

#include "charstring/CharString.h"
#include "charstring/DLinkedList.h"
#include "parser/CHeader.h"
#include "parser/HeaderTextEncoding.h"

CAddress::CAddress(CharString* name, eType type) : m_name(name), m_type(type) {}

CAddress::~CAddress()
{
    delete m_name;
}

void CAddress::CheckFor2022JPStrings()
{
    MakeStoredHeaderText(m_name);
}

CGroup::CGroup(CharString* name, DLinkedList* members) : CAddress(name, eGroup), m_members(members) {}

CGroup::~CGroup()
{
    CHeader::DeleteList(m_members);
}

void CGroup::CheckFor2022JPStrings()
{
    CAddress::CheckFor2022JPStrings();
    if (!m_members)
        return;
    for (unsigned long pos = m_members->GetFirstPos(); pos; pos = m_members->GetNextPos(pos))
        static_cast<CAddress*>(m_members->GetAtPos(pos))->CheckFor2022JPStrings();
}

CGroup* CGroup::FindOrMake(CharString* name, DLinkedList* members)
{
    return new CGroup(name, members);
}

CInternetAddress::CInternetAddress(CharString* name, CharString* address)
    : CAddress(name, eInternetAddress), m_address(address)
{
}

CInternetAddress::~CInternetAddress()
{
    delete m_address;
}

void CInternetAddress::CheckFor2022JPStrings()
{
    CAddress::CheckFor2022JPStrings();
    MakeStoredHeaderText(m_address);
}

CInternetAddress* CInternetAddress::FindOrMake(CharString* name, CharString* address)
{
    return new CInternetAddress(name, address);
}
