#pragma once
// CAccountRecord: one mail account as it is stored in the registry, under
// "...\Services\Servers\<service>\<server>", as a REG_BINARY value named after the account.
//
// The stored value (the only layout written), before every byte is complemented:
//   byte 0       0x00 (marks this layout)
//   byte 1       version, 2
//   byte 2       enabled (0 or 1)
//   byte 3       failure status (a ServerStatus, low byte)
//   byte 4       L, the password's length (0 to 255)
//   bytes 5..4+L the password, no terminator
//   byte 5+L     failure count (only when the version is above 1)
// Reading also accepts values that were not complemented, and the older plain layout: a first
// byte 't' or 'T' (enabled) or any other non-zero byte (disabled), followed by the password.
// The host, the console and the local POP3 server read these same bytes.
//
// The password is a secret: nothing here logs it, and callers must not put it into a log line
// or a status text.

#include "platform/registry/Registry.h"
#include "platform/wintypes.h"

#include <cstddef>

class CAccountRecord {
public:
    // A pull that fails more often than this in a row makes the account failed.
    static constexpr int kMaxFailures = 3;
    // Name and password buffers: 259 bytes of text and the terminator.
    static constexpr std::size_t kTextSize = 260;
    // The longest password the stored layout can hold (its length is one byte).
    static constexpr std::size_t kMaxStoredPassword = 255;

    CAccountRecord();
    CAccountRecord(const char* name, const char* password, BYTE enabled);
    virtual ~CAccountRecord();
    CAccountRecord(const CAccountRecord&) = default;
    // Copies all five fields.
    CAccountRecord& operator=(const CAccountRecord&) = default;

    // Reads and parses the value accountName of serverKey; the name becomes accountName. False
    // (and a cleared record) for an empty name, a value that cannot be read (the registry's
    // error becomes the thread's last error) or one that does not parse.
    [[nodiscard]] bool Read(HKEY serverKey, const char* accountName);
    // Stores the record under its name in serverKey. False, with the thread's last error set,
    // when the registry refuses, and (ERROR_INVALID_PARAMETER) for an empty name or a password
    // longer than kMaxStoredPassword, which the layout cannot hold: cutting it would store
    // another password.
    [[nodiscard]] bool Write(HKEY serverKey) const;
    // Empty name and password, disabled, no failure.
    void Clear();
    // Copies src into dst (kTextSize bytes), cut to kTextSize - 1 bytes; null makes dst empty.
    static void CopyString(char* dst, const char* src);

    // Equal when the enabled flags are equal, the names are equal ignoring case and the
    // passwords are equal byte for byte (a change of case is a new password). The failure
    // fields take no part.
    bool operator==(const CAccountRecord& other) const;
    bool operator!=(const CAccountRecord& other) const { return !(*this == other); }

    // Counts a pull's outcome. No error or a cancel (0, 1) clears the failure; any other status
    // raises the count, and once it exceeds kMaxFailures the status is kept as the failure.
    // Returns kMaxFailures.
    int UpdateFailure(int status);
    // The failure status is neither 0 nor 1 and the count exceeds kMaxFailures.
    bool IsFailed() const;
    // The failure status while IsFailed, else 0.
    int GetFailure() const;

    const char* GetName() const { return m_szName; }
    void SetName(const char* name) { CopyString(m_szName, name); }
    const char* GetPassword() const { return m_szPassword; }
    void SetPassword(const char* password) { CopyString(m_szPassword, password); }
    bool IsEnabled() const { return m_bEnabled != 0; }
    void SetEnabled(BYTE enabled) { m_bEnabled = enabled ? 1 : 0; }
    int GetFailureStatus() const { return m_iFailureStatus; }
    BYTE GetFailureCount() const { return m_bFailureCount; }

private:
    bool Parse(const BYTE* data, std::size_t size);
    bool ParseNewLayout(const BYTE* data, std::size_t size);
    void ParseOldLayout(const BYTE* data, std::size_t size);

    char m_szName[kTextSize];
    char m_szPassword[kTextSize];
    BYTE m_bEnabled = 0;
    int m_iFailureStatus = 0;
    BYTE m_bFailureCount = 0;
};
