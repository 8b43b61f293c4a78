#pragma once
// CServerEnumerator: one pass over the mail accounts under HKEY_LOCAL_MACHINE
// "Software\Zantor\Quorvex\Services\Servers":
//   Servers\<service>            one key per fetch plug-in ("POP3", "Kestrel", ...), holding its
//                                "Class" and "Interface" identifiers as braced GUID texts
//   Servers\<service>\<server>   one key per mail server
//   ...\<server>, value <name>   one account (CAccountRecord)
// Services, servers and accounts are visited in registry enumeration order. A service without
// both identifiers, a server key that cannot be opened for writing and a value that does not
// parse are skipped. Each walker reads the registry afresh, so make one per pass.

#include "mailstore/CAccountRecord.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"

class CServerEnumerator {
public:
    // Opens the Servers key for reading; without it every Next answers false.
    CServerEnumerator();
    ~CServerEnumerator();
    CServerEnumerator(const CServerEnumerator&) = delete;
    CServerEnumerator& operator=(const CServerEnumerator&) = delete;

    // Moves to the next account (the next enabled one when enabledOnly). False at the end, and
    // for every call after that.
    [[nodiscard]] bool Next(bool enabledOnly);

    // The current account's texts; "" when there is none.
    const char* GetServiceName() const;
    const char* GetServerName() const;
    const char* GetAccountName() const;
    const char* GetPassword() const;
    bool IsEnabled() const;
    void SetEnabled(BYTE enabled);
    bool IsFailed() const;
    // The service's identifier texts; null when there is no current account.
    const char* GetClassText() const;
    const char* GetInterfaceText() const;
    // The identifier texts parsed with ParseGuid; false without a current account.
    bool GetClassID(GUID* id) const;
    bool GetInterfaceID(GUID* id) const;
    // The current record (changes reach the registry with SaveAccountRecord); null when none.
    CAccountRecord* GetAccountRecord();
    // Writes the current record into its server key; false when there is no current account or
    // the registry refuses (the thread's last error says why).
    [[nodiscard]] bool SaveAccountRecord();

    // Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits of either case) into *guid,
    // which is zeroed first. A pair of digits holding a character that is not a hex digit gives
    // the byte 0; a text of another length or with a misplaced brace or dash gives false.
    static bool ParseGuid(const char* text, GUID* guid);

private:
    bool NextAccountInServer(bool enabledOnly);
    void OpenNextServer();
    void OpenNextService();
    bool ReadServiceIds();
    static void Close(HKEY* key);

    char m_szServiceName[128] = {};
    char m_szServerName[260] = {};
    BYTE m_bHasCurrent = 0;
    char m_szClass[40] = {};
    char m_szInterface[40] = {};
    HKEY m_hServers = nullptr; // read access
    HKEY m_hService = nullptr; // read access
    HKEY m_hServer = nullptr;  // read and write access
    DWORD m_dwServiceIndex = 0;
    DWORD m_dwServerIndex = 0;
    DWORD m_dwAccountIndex = 0;
    CAccountRecord m_record;
};
