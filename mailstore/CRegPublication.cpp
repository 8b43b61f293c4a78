#include "mailstore/CRegPublication.h"

#include "mailstore/RuleEngineKey_private.h"
#include "platform/registry/Registry.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// A value of the instruction's subkey as it was before a Save, to put back when the Save fails.
struct OldValue {
    const char* name = nullptr;
    bool present = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// The values Save writes, as they are now (absent ones marked so). Throws when one cannot be read:
// a Save that could not put them back must not begin.
std::vector<OldValue> ReadOldValues(HKEY key)
{
    std::vector<OldValue> old;
    for (const char* name : {CRegPublication::s_pszType, CRegPublication::s_pszSubjectLogic,
                             CRegPublication::s_pszBodyLogic, CRegPublication::s_pszActive,
                             CRegPublication::s_pszSender, CRegPublication::s_pszSubjectKeyword,
                             CRegPublication::s_pszBodyKeyword}) {
        OldValue value;
        value.name = name;
        DWORD size = 0;
        LONG rc = ::RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size);
        if (rc == ERROR_SUCCESS) {
            value.data.resize(size);
            rc = ::RegQueryValueExA(key, name, nullptr, &value.type, value.data.data(), &size);
            value.data.resize(size);
            value.present = true;
        }
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
            throw static_cast<long>(rc);
        old.push_back(std::move(value));
    }
    return old;
}

// Best effort: what cannot be put back stays as the failed Save left it.
void PutBack(HKEY key, const std::vector<OldValue>& old)
{
    for (const OldValue& value : old) {
        if (value.present)
            ::RegSetValueExA(key, value.name, 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
        else
            ::RegDeleteValueA(key, value.name);
    }
}

void WriteDword(HKEY key, const char* name, unsigned long value)
{
    const DWORD data = static_cast<DWORD>(value);
    CRegPublication::RegSetValueExA(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

void WriteText(HKEY key, const char* name, const char* s)
{
    CRegPublication::RegSetValueExA(key, name, REG_SZ, reinterpret_cast<const BYTE*>(s),
                                    static_cast<DWORD>(std::strlen(s) + 1));
}

void ReadDword(HKEY key, const char* name, unsigned long* out)
{
    DWORD data = 0;
    DWORD size = sizeof data;
    CRegPublication::RegQueryValueExA(key, name, nullptr, reinterpret_cast<BYTE*>(&data), &size);
    *out = data;
}

// Read through a buffer of kMaxTextBytes + 1 bytes: a longer text fails the read.
void ReadText(HKEY key, const char* name, CharString* out)
{
    char buffer[CRegPublication::kMaxTextBytes + 2] = {};
    DWORD size = CRegPublication::kMaxTextBytes + 1;
    CRegPublication::RegQueryValueExA(key, name, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    buffer[size] = 0;
    *out = buffer;
}

bool FitsTextBuffer(const char* text)
{
    return std::strlen(text) <= CRegPublication::kMaxTextBytes;
}

} // namespace

CRegPublication::CRegPublication(long userID, long ID, long scheduleID)
    : m_ID(static_cast<unsigned long>(ID)),
      m_userID(static_cast<unsigned long>(userID)),
      m_scheduleID(static_cast<unsigned long>(scheduleID))
{
}

CRegPublication* CRegPublication::MakeNew()
{
    return new (std::nothrow) CRegPublication(1, 0, 0);
}

void CRegPublication::Destroy()
{
    delete this;
}

CharString& CRegPublication::FullName(CharString& out) const
{
    out.sprintf("%s\\%s", s_pszRuleEngineKey, GetName());
    return out;
}

bool CRegPublication::HasSubkeyName() const
{
    const char* name = GetName();
    return *name && !std::strchr(name, '\\');
}

void CRegPublication::WriteValues(HKEY key) const
{
    WriteDword(key, s_pszType, m_type);
    WriteDword(key, s_pszSubjectLogic, m_subjectLogic);
    WriteDword(key, s_pszBodyLogic, m_bodyLogic);
    const BYTE active = m_active ? 1 : 0;
    RegSetValueExA(key, s_pszActive, REG_BINARY, &active, 1);
    WriteText(key, s_pszSender, GetSenderCStr());
    WriteText(key, s_pszSubjectKeyword, GetSubjectKeywordCStr());
    WriteText(key, s_pszBodyKeyword, GetBodyKeywordCStr());
}

bool CRegPublication::Save()
{
    // Without a name the key would be RuleEngine itself; a text too long to be read back would
    // make the instruction unreadable.
    if (!HasSubkeyName() || !FitsTextBuffer(GetSenderCStr()) || !FitsTextBuffer(GetSubjectKeywordCStr()) ||
        !FitsTextBuffer(GetBodyKeywordCStr()))
        return false;
    CharString fullName;
    FullName(fullName);
    qv::rules::KeyHolder key;
    DWORD disposition = 0;
    std::vector<OldValue> old;
    try {
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, fullName, key.Out(), &disposition);
        if (disposition == REG_OPENED_EXISTING_KEY)
            old = ReadOldValues(key.Get());
    } catch (long) {
        return false;
    }
    try {
        WriteValues(key.Get());
        return true;
    } catch (long) {
        if (disposition == REG_OPENED_EXISTING_KEY) {
            PutBack(key.Get(), old);
        } else {
            key.Close();
            ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, fullName);
        }
        return false;
    }
}

bool CRegPublication::ReadValues(HKEY key)
{
    try {
        ReadDword(key, s_pszType, &m_type);
        ReadText(key, s_pszSender, &m_sender);
        ReadText(key, s_pszSubjectKeyword, &m_subjectKeyword);
        ReadDword(key, s_pszSubjectLogic, &m_subjectLogic);
        ReadText(key, s_pszBodyKeyword, &m_bodyKeyword);
        ReadDword(key, s_pszBodyLogic, &m_bodyLogic);
        BYTE active = 0;
        DWORD size = 1;
        RegQueryValueExA(key, s_pszActive, nullptr, &active, &size);
        m_active = active != 0;
    } catch (long) {
        return false;
    }
    return true;
}

bool CRegPublication::Fetch(const char* name)
{
    if (name)
        m_name = name;
    if (!HasSubkeyName())
        return false;
    CharString fullName;
    FullName(fullName);
    qv::rules::KeyHolder key;
    try {
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, fullName, KEY_READ, key.Out());
    } catch (long) {
        return false;
    }
    return ReadValues(key.Get());
}

void CRegPublication::RegCreateKeyExA(HKEY parent, const char* name, HKEY* out, DWORD* disposition)
{
    LONG rc = ::RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, out,
                                disposition);
    if (rc != ERROR_SUCCESS)
        throw static_cast<long>(rc);
}

void CRegPublication::RegOpenKeyExA(HKEY parent, const char* name, DWORD access, HKEY* out)
{
    LONG rc = ::RegOpenKeyExA(parent, name, 0, access, out);
    if (rc != ERROR_SUCCESS)
        throw static_cast<long>(rc);
}

void CRegPublication::RegQueryValueExA(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size)
{
    LONG rc = ::RegQueryValueExA(key, name, nullptr, type, data, size);
    if (rc != ERROR_SUCCESS)
        throw static_cast<long>(rc);
}

void CRegPublication::RegSetValueExA(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size)
{
    LONG rc = ::RegSetValueExA(key, name, 0, type, data, size);
    if (rc != ERROR_SUCCESS)
        throw static_cast<long>(rc);
}
