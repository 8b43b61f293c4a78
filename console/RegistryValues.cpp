// The stored forms of the registry access layer: strings (plain, complemented, expandable)
// and one-byte flags.

#include "console/RegistryAccess.h"
#include "console/RegistryKey.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

using qv::console::kErrorInvalidData;
using qv::console::RegistryKey;

namespace {

std::string QueryContext(const char* valueName)
{
    return std::string("Error querying value ") + (valueName ? valueName : "");
}

// Expands %NAME% references from the environment; a reference to a variable that is not set,
// and a lone "%", stay as they are.
std::string ExpandEnvironmentReferences(const std::string& text)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t open = text.find('%', pos);
        std::size_t close = open == std::string::npos ? open : text.find('%', open + 1);
        if (close == std::string::npos) {
            out.append(text, pos, std::string::npos);
            break;
        }
        out.append(text, pos, open - pos);
        const std::string name = text.substr(open + 1, close - open - 1);
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value) {
            out += value;
            pos = close + 1;
        } else {
            out += '%';
            pos = open + 1; // the closing "%" may open the next reference
        }
    }
    return out;
}

// Reads the value through a temporary and leaves a decoded or copied text in buffer; the type
// it returns is REG_SZ for a decoded complemented string.
DWORD ReadDecoded(HKEY key, const char* valueName, char* buffer, DWORD size)
{
    std::unique_ptr<BYTE[]> temporary(new (std::nothrow) BYTE[size]);
    if (!temporary)
        throw CRegistryException(ERROR_NOT_ENOUGH_MEMORY, QueryContext(valueName));
    DWORD type = REG_NONE;
    DWORD read = size;
    RegQueryValueChecked(key, valueName, &type, temporary.get(), &read);
    if (type == REG_BINARY) {
        // The decoded text and its terminator must fit the buffer.
        if (read >= size)
            throw CRegistryException(ERROR_MORE_DATA, QueryContext(valueName));
        UncomplementBytes(temporary.get(), read, buffer);
        return REG_SZ;
    }
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::memcpy(buffer, temporary.get(), read);
        if (read < size)
            buffer[read] = '\0'; // the store may keep a string without its terminator
    }
    return type;
}

} // namespace

void RegReadString(HKEY root, const char* subkey, const char* valueName, char* buffer, DWORD size, bool decode)
{
    RegistryKey key;
    RegOpenKeyChecked(root, subkey, KEY_QUERY_VALUE, key.Out());
    DWORD type = REG_NONE;
    if (decode) {
        type = ReadDecoded(key.Get(), valueName, buffer, size);
    } else {
        DWORD read = size;
        RegQueryValueChecked(key.Get(), valueName, &type, reinterpret_cast<BYTE*>(buffer), &read);
    }
    key.Close();
    if (type == REG_SZ)
        return;
    if (type != REG_EXPAND_SZ)
        throw CRegistryException(kErrorInvalidData, QueryContext(valueName));
    const std::string expanded = ExpandEnvironmentReferences(std::string(buffer, strnlen(buffer, size)));
    if (expanded.size() + 1 > size)
        throw CRegistryException(ERROR_MORE_DATA, QueryContext(valueName));
    std::memcpy(buffer, expanded.c_str(), expanded.size() + 1);
}

void RegWriteString(HKEY root, const char* subkey, const char* valueName, const char* text, bool encode)
{
    const char* value = text ? text : "";
    RegistryKey key;
    RegCreateKeyChecked(root, subkey, key.Out(), KEY_ALL_ACCESS);
    if (encode) {
        BYTE encoded[kMaxComplementedLength];
        const DWORD count = ComplementBytes(value, encoded, sizeof encoded);
        RegSetValueChecked(key.Get(), valueName, REG_BINARY, encoded, count);
    } else {
        RegSetValueChecked(key.Get(), valueName, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           static_cast<DWORD>(std::strlen(value) + 1));
    }
}

void RegWriteBool(HKEY root, const char* subkey, const char* valueName, bool value)
{
    RegistryKey key;
    RegCreateKeyChecked(root, subkey, key.Out(), KEY_ALL_ACCESS);
    const BYTE flag = value ? 1 : 0;
    RegSetValueChecked(key.Get(), valueName, REG_BINARY, &flag, 1);
}

void RegReadBool(HKEY root, const char* subkey, const char* valueName, BYTE* value)
{
    RegistryKey key;
    RegOpenKeyChecked(root, subkey, KEY_QUERY_VALUE, key.Out());
    BYTE flag = 0;
    DWORD type = REG_NONE;
    DWORD size = 1;
    RegQueryValueChecked(key.Get(), valueName, &type, &flag, &size);
    if (type != REG_BINARY || size != 1)
        throw CRegistryException(kErrorInvalidData, QueryContext(valueName));
    *value = flag;
}

DWORD ComplementBytes(const char* text, BYTE* out, DWORD capacity)
{
    DWORD count = 0;
    for (; text && text[count] != '\0' && count < capacity; ++count)
        out[count] = static_cast<BYTE>(~static_cast<BYTE>(text[count]));
    return count;
}

void UncomplementBytes(const BYTE* bytes, DWORD count, char* out)
{
    for (DWORD i = 0; i < count; ++i)
        out[i] = static_cast<char>(static_cast<BYTE>(~bytes[i]));
    out[count] = '\0';
}
