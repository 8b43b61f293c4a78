#pragma once
// The addresses of the originator and destination fields: CAddress (a plain address), CGroup (a
// named group with its members) and CInternetAddress (a mailbox with its display name).
//
// Ownership: an address owns its texts; a group owns its member list and every address in it.

class CharString;
class DLinkedList;

class CAddress {
public:
    enum eType {
        ePlain = 0,
        eGroup = 1,
        eInternetAddress = 2,
    };

    // Takes over name (the display name, the group name, or the address text of a plain address).
    explicit CAddress(CharString* name = nullptr, eType type = ePlain);
    virtual ~CAddress();
    CAddress(const CAddress&) = delete;
    CAddress& operator=(const CAddress&) = delete;

    // Makes the texts the stored header encoding, UTF-8 (HeaderTextEncoding.h): ISO-2022-JP
    // where they hold an escape character, windows-1252 where they are not UTF-8.
    virtual void CheckFor2022JPStrings();

    CharString* GetAddressName() const { return m_name; }
    eType GetAddressType() const { return m_type; }

protected:
    CharString* m_name;

private:
    eType m_type;
};

class CGroup : public CAddress {
public:
    // Takes over name and members (a list of CAddress*, or null for a group without members).
    CGroup(CharString* name, DLinkedList* members);
    ~CGroup() override;

    void CheckFor2022JPStrings() override;
    DLinkedList* GetGroupAddresses() const { return m_members; }

    // Always a new group that takes over both arguments.
    static CGroup* FindOrMake(CharString* name, DLinkedList* members);

private:
    DLinkedList* m_members;
};

class CInternetAddress : public CAddress {
public:
    // Takes over name (may be null) and address.
    CInternetAddress(CharString* name, CharString* address);
    ~CInternetAddress() override;

    void CheckFor2022JPStrings() override;
    CharString* GetAddressAddress() const { return m_address; }

    // Always a new address that takes over both arguments.
    static CInternetAddress* FindOrMake(CharString* name, CharString* address);

private:
    CharString* m_address;
};
