#pragma once
// The socket-port settings: REG_DWORD values of the key
// HKEY_LOCAL_MACHINE "Software\Zantor\Quorvex\Services\SocketPorts".
//
//   "POP3"  110  the local POP3 server's listening port (the console edits it)
//   "SMTP"   25  kept for the console; nothing else reads it
//   "Http"   80  likewise
//   "HttpS" 443  likewise
//
// SocketPortsSettings holds the opened key; each user says in its subclass which port it means:
// PopFetcherPorts (the POP3 fetcher: the mail server's port) and PopDepotPorts (the local POP3
// server: the "POP3" setting).

#include "platform/registry/Registry.h"
#include "platform/wintypes.h"

class SocketPortsSettings {
public:
    static constexpr const char* kKeyPath = "Software\\Zantor\\Quorvex\\Services\\SocketPorts";
    static constexpr DWORD kDefaultPop3Port = 110;
    static constexpr DWORD kDefaultSmtpPort = 25;
    static constexpr DWORD kDefaultHttpPort = 80;
    static constexpr DWORD kDefaultHttpsPort = 443;

    // Opens the key, creating it (and the keys above it) when it is missing. Without a key every
    // read answers its default and every write fails.
    SocketPortsSettings();
    virtual ~SocketPortsSettings();
    SocketPortsSettings(const SocketPortsSettings&) = delete;
    SocketPortsSettings& operator=(const SocketPortsSettings&) = delete;

    // The port this user writes and the port it uses.
    virtual bool SetPort(DWORD port) = 0;
    virtual DWORD GetPort() = 0;

    // A REG_DWORD value. A missing value, or one of another type, is written back as
    // defaultValue (a REG_DWORD), which is then the answer. A number that is no port (0 or above
    // 65535) answers defaultValue and is left as it is.
    DWORD ReadPort(const char* name, DWORD defaultValue);
    // Writes a REG_DWORD; false when it cannot be written or value is no port.
    bool WritePort(const char* name, DWORD value);

    DWORD GetPop3Port() { return ReadPort("POP3", kDefaultPop3Port); }
    bool SetPop3Port(DWORD value) { return WritePort("POP3", value); }

    bool IsOpen() const { return m_key != nullptr; }

private:
    HKEY m_key = nullptr;
};

// The POP3 fetcher's ports: it connects to the mail server's standard POP3 port. SetPort writes
// the "POP3" setting (the local server's port, as the console edits it).
class PopFetcherPorts : public SocketPortsSettings {
public:
    static constexpr DWORD kMailServerPort = 110;
    bool SetPort(DWORD port) override { return SetPop3Port(port); }
    // The mail server's port; reads no setting.
    DWORD GetPort() override { return kMailServerPort; }
};

// The local POP3 server's ports: it listens on the "POP3" setting (default 110).
class PopDepotPorts : public SocketPortsSettings {
public:
    bool SetPort(DWORD port) override { return SetPop3Port(port); }
    DWORD GetPort() override { return GetPop3Port(); }
};
