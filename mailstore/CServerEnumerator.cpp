#include "mailstore/CServerEnumerator.h"

#include "charstring/AsciiText.h"
#include "mailstore/ProductRegistry.h"

#include <cstring>
#include <string>

namespace {

const std::string kServersPath = std::string(qv::kProductKeyPath) + "\\Services\\Servers";

// Text of a GUID in the braced registry form: 38 characters.
constexpr std::size_t kGuidTextLength = 38;
// Where the four dashes stand, and where each of the sixteen bytes' two digits start, in the
// order of the GUID's fields (most significant digit first).
constexpr std::size_t kDashPos[] = {9, 14, 19, 24};
constexpr std::size_t kBytePos[16] = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};

// Two hex digits as a byte; 0 when either is not a hex digit.
BYTE HexPair(const char* pair)
{
    int high = qv::text::HexDigitValue(pair[0]);
    int low = qv::text::HexDigitValue(pair[1]);
    return (high < 0 || low < 0) ? 0 : static_cast<BYTE>(high * 16 + low);
}

// A registry text of at most size - 1 bytes, always terminated; false when it cannot be read
// whole.
bool ReadText(HKEY key, const char* name, char* text, DWORD size)
{
    DWORD got = size;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &got) != ERROR_SUCCESS) {
        text[0] = '\0';
        return false;
    }
    text[got < size ? got : size - 1] = '\0';
    return true;
}

} // namespace

CServerEnumerator::CServerEnumerator()
{
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServersPath.c_str(), 0, KEY_READ, &m_hServers) != ERROR_SUCCESS)
        m_hServers = nullptr;
}

CServerEnumerator::~CServerEnumerator()
{
    Close(&m_hServer);
    Close(&m_hService);
    Close(&m_hServers);
}

void CServerEnumerator::Close(HKEY* key)
{
    if (*key) {
        RegCloseKey(*key);
        *key = nullptr;
    }
}

bool CServerEnumerator::Next(bool enabledOnly)
{
    m_bHasCurrent = 0;
    while (m_hServers) {
        if (m_hServer) {
            if (NextAccountInServer(enabledOnly)) {
                m_bHasCurrent = 1;
                return true;
            }
        } else if (m_hService) {
            OpenNextServer();
        } else {
            OpenNextService();
        }
    }
    return false;
}

bool CServerEnumerator::NextAccountInServer(bool enabledOnly)
{
    for (;;) {
        char name[CAccountRecord::kTextSize];
        DWORD nameSize = sizeof name;
        LONG rc = RegEnumValueA(m_hServer, m_dwAccountIndex++, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA)
            continue; // a name longer than an account name can be
        if (rc != ERROR_SUCCESS)
            break;    // the end of the values (or the key is gone)
        if (m_record.Read(m_hServer, name) && (m_record.IsEnabled() || !enabledOnly))
            return true;
    }
    Close(&m_hServer);
    m_dwAccountIndex = 0;
    return false;
}

void CServerEnumerator::OpenNextServer()
{
    DWORD nameSize = sizeof m_szServerName;
    LONG rc = RegEnumKeyExA(m_hService, m_dwServerIndex++, m_szServerName, &nameSize, nullptr, nullptr, nullptr,
                            nullptr);
    if (rc == ERROR_MORE_DATA)
        return;
    if (rc != ERROR_SUCCESS) {
        Close(&m_hService);
        m_dwServerIndex = 0;
        return;
    }
    if (RegOpenKeyExA(m_hService, m_szServerName, 0, KEY_READ | KEY_SET_VALUE, &m_hServer) != ERROR_SUCCESS)
        m_hServer = nullptr;
}

void CServerEnumerator::OpenNextService()
{
    DWORD nameSize = sizeof m_szServiceName;
    LONG rc = RegEnumKeyExA(m_hServers, m_dwServiceIndex++, m_szServiceName, &nameSize, nullptr, nullptr, nullptr,
                            nullptr);
    if (rc == ERROR_MORE_DATA)
        return;
    if (rc != ERROR_SUCCESS) {
        Close(&m_hServers);
        return;
    }
    if (RegOpenKeyExA(m_hServers, m_szServiceName, 0, KEY_READ, &m_hService) != ERROR_SUCCESS) {
        m_hService = nullptr;
        return;
    }
    if (!ReadServiceIds())
        Close(&m_hService);
}

bool CServerEnumerator::ReadServiceIds()
{
    bool hasClass = ReadText(m_hService, "Class", m_szClass, sizeof m_szClass);
    bool hasInterface = ReadText(m_hService, "Interface", m_szInterface, sizeof m_szInterface);
    return hasClass && hasInterface;
}

const char* CServerEnumerator::GetServiceName() const
{
    return m_bHasCurrent ? m_szServiceName : "";
}

const char* CServerEnumerator::GetServerName() const
{
    return m_bHasCurrent ? m_szServerName : "";
}

const char* CServerEnumerator::GetAccountName() const
{
    return m_bHasCurrent ? m_record.GetName() : "";
}

const char* CServerEnumerator::GetPassword() const
{
    return m_bHasCurrent ? m_record.GetPassword() : "";
}

bool CServerEnumerator::IsEnabled() const
{
    return m_bHasCurrent && m_record.IsEnabled();
}

void CServerEnumerator::SetEnabled(BYTE enabled)
{
    if (m_bHasCurrent)
        m_record.SetEnabled(enabled);
}

bool CServerEnumerator::IsFailed() const
{
    return m_bHasCurrent && m_record.IsFailed();
}

const char* CServerEnumerator::GetClassText() const
{
    return m_bHasCurrent ? m_szClass : nullptr;
}

const char* CServerEnumerator::GetInterfaceText() const
{
    return m_bHasCurrent ? m_szInterface : nullptr;
}

bool CServerEnumerator::GetClassID(GUID* id) const
{
    return m_bHasCurrent && ParseGuid(m_szClass, id);
}

bool CServerEnumerator::GetInterfaceID(GUID* id) const
{
    return m_bHasCurrent && ParseGuid(m_szInterface, id);
}

CAccountRecord* CServerEnumerator::GetAccountRecord()
{
    return m_bHasCurrent ? &m_record : nullptr;
}

bool CServerEnumerator::SaveAccountRecord()
{
    if (!m_bHasCurrent || !m_hServer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return m_record.Write(m_hServer);
}

bool CServerEnumerator::ParseGuid(const char* text, GUID* guid)
{
    if (!guid)
        return false;
    *guid = GUID{};
    if (!text || strnlen(text, kGuidTextLength + 1) != kGuidTextLength)
        return false;
    if (text[0] != '{' || text[kGuidTextLength - 1] != '}')
        return false;
    for (std::size_t pos : kDashPos) {
        if (text[pos] != '-')
            return false;
    }
    BYTE b[16];
    for (int i = 0; i < 16; ++i)
        b[i] = HexPair(text + kBytePos[i]);
    guid->Data1 = (DWORD{b[0]} << 24) | (DWORD{b[1]} << 16) | (DWORD{b[2]} << 8) | DWORD{b[3]};
    guid->Data2 = static_cast<WORD>((b[4] << 8) | b[5]);
    guid->Data3 = static_cast<WORD>((b[6] << 8) | b[7]);
    std::memcpy(guid->Data4, b + 8, 8);
    return true;
}
