#include "mailstore/CAccountRecord.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

constexpr BYTE kLayoutVersion = 2;
// The first read tries this much room; a longer value is read again at its own size.
constexpr DWORD kFirstReadSize = 260;
// Bytes before the password in the stored layout: marker, version, enabled, status, length.
constexpr std::size_t kHeaderSize = 5;

// Writing complements every byte; the step is its own inverse.
void Complement(std::vector<BYTE>& bytes)
{
    for (BYTE& b : bytes)
        b = static_cast<BYTE>(~b);
}

// Reads the whole value, whatever its length. ERROR_SUCCESS or the registry's error.
LONG QueryWholeValue(HKEY key, const char* name, std::vector<BYTE>* data)
{
    data->assign(kFirstReadSize, 0);
    for (;;) {
        DWORD size = static_cast<DWORD>(data->size());
        LONG rc = RegQueryValueExA(key, name, nullptr, nullptr, data->data(), &size);
        if (rc == ERROR_MORE_DATA && size > data->size()) {
            data->assign(size, 0); // the size needed; the value may still grow, so ask again
            continue;
        }
        if (rc == ERROR_SUCCESS)
            data->resize(size);
        return rc;
    }
}

// Copies size bytes of text into a kTextSize buffer, cut to fit and terminated.
void CopyBytes(char* dst, const BYTE* src, std::size_t size)
{
    size = std::min(size, CAccountRecord::kTextSize - 1);
    std::memcpy(dst, src, size);
    dst[size] = '\0';
}

} // namespace

CAccountRecord::CAccountRecord()
{
    Clear();
}

CAccountRecord::CAccountRecord(const char* name, const char* password, BYTE enabled)
{
    Clear();
    CopyString(m_szName, name);
    CopyString(m_szPassword, password);
    m_bEnabled = enabled ? 1 : 0;
}

CAccountRecord::~CAccountRecord() = default;

void CAccountRecord::Clear()
{
    m_szName[0] = '\0';
    m_szPassword[0] = '\0';
    m_bEnabled = 0;
    m_iFailureStatus = 0;
    m_bFailureCount = 0;
}

void CAccountRecord::CopyString(char* dst, const char* src)
{
    if (!src) {
        dst[0] = '\0';
        return;
    }
    CopyBytes(dst, reinterpret_cast<const BYTE*>(src), std::strlen(src));
}

bool CAccountRecord::Read(HKEY serverKey, const char* accountName)
{
    Clear();
    if (!accountName || !*accountName)
        return false;
    std::vector<BYTE> data;
    LONG rc = QueryWholeValue(serverKey, accountName, &data);
    if (rc != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(rc));
        return false;
    }
    if (!data.empty() && (data[0] & 0x80))
        Complement(data);
    if (!Parse(data.data(), data.size())) {
        Clear();
        return false;
    }
    CopyString(m_szName, accountName);
    return true;
}

bool CAccountRecord::Parse(const BYTE* data, std::size_t size)
{
    if (size == 0)
        return false;
    if (data[0] != 0) {
        ParseOldLayout(data, size);
        return true;
    }
    return ParseNewLayout(data, size);
}

void CAccountRecord::ParseOldLayout(const BYTE* data, std::size_t size)
{
    m_bEnabled = (data[0] == 't' || data[0] == 'T') ? 1 : 0;
    CopyBytes(m_szPassword, data + 1, size - 1);
}

bool CAccountRecord::ParseNewLayout(const BYTE* data, std::size_t size)
{
    if (size < kHeaderSize)
        return false;
    BYTE version = data[1];
    if (version == 0)
        return false;
    std::size_t length = data[4];
    std::size_t needed = kHeaderSize + length + (version > 1 ? 1 : 0);
    if (size < needed)
        return false;
    m_bEnabled = data[2] != 0 ? 1 : 0;
    m_iFailureStatus = data[3];
    CopyBytes(m_szPassword, data + kHeaderSize, length);
    if (version > 1)
        m_bFailureCount = data[kHeaderSize + length];
    return true;
}

bool CAccountRecord::Write(HKEY serverKey) const
{
    std::size_t length = std::strlen(m_szPassword);
    if (!m_szName[0] || length > kMaxStoredPassword) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::vector<BYTE> bytes;
    bytes.reserve(kHeaderSize + length + 1);
    bytes.push_back(0);
    bytes.push_back(kLayoutVersion);
    bytes.push_back(m_bEnabled ? 1 : 0);
    bytes.push_back(static_cast<BYTE>(m_iFailureStatus & 0xFF));
    bytes.push_back(static_cast<BYTE>(length));
    bytes.insert(bytes.end(), m_szPassword, m_szPassword + length);
    bytes.push_back(m_bFailureCount);
    Complement(bytes);
    LONG rc = RegSetValueExA(serverKey, m_szName, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
    if (rc != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(rc));
        return false;
    }
    return true;
}

bool CAccountRecord::operator==(const CAccountRecord& other) const
{
    return m_bEnabled == other.m_bEnabled && strcasecmp(m_szName, other.m_szName) == 0 &&
           std::strcmp(m_szPassword, other.m_szPassword) == 0;
}

int CAccountRecord::UpdateFailure(int status)
{
    if (status == 0 || status == 1) {
        m_bFailureCount = 0;
        m_iFailureStatus = 0;
        return kMaxFailures;
    }
    // The count is one byte: it stays at its top instead of wrapping back to "not failed".
    if (m_bFailureCount < 0xFF)
        ++m_bFailureCount;
    if (m_bFailureCount > kMaxFailures)
        m_iFailureStatus = status;
    return kMaxFailures;
}

bool CAccountRecord::IsFailed() const
{
    return m_iFailureStatus != 0 && m_iFailureStatus != 1 && m_bFailureCount > kMaxFailures;
}

int CAccountRecord::GetFailure() const
{
    return IsFailed() ? m_iFailureStatus : 0;
}
