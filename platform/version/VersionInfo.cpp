#include "platform/version/VersionInfo.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using qv::version::VersionRecord;

// The block: this header, then the record's pairs as they are in the note (NUL-terminated names
// and values, an empty name at the end).
struct BlockHeader {
    DWORD magic;
    DWORD size; // of the whole block
    VS_FIXEDFILEINFO fixed;
    WORD translation[2];
};
constexpr DWORD kBlockMagic = 0x52565651u; // "QVVR"
constexpr WORD kLanguage = 0x0409;         // U.S. English
constexpr WORD kCodePage = 1200;           // Unicode

// A shared library ("libX.so", "libX.so.1") or a program, by the module's own file name.
DWORD FileType(const VersionRecord& record)
{
    const std::string* name = record.Find("OriginalFilename");
    if (!name)
        return VFT_APP;
    std::string_view text = *name;
    bool library = text.ends_with(".so") || text.find(".so.") != std::string_view::npos;
    return library ? VFT_DLL : VFT_APP;
}

VS_FIXEDFILEINFO FixedInfo(const VersionRecord& record)
{
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
    if (const std::string* v = record.Find("FileVersion"))
        (void)qv::version::ParseVersion(*v, &fixed.dwFileVersionMS, &fixed.dwFileVersionLS);
    if (const std::string* v = record.Find("ProductVersion")) {
        // A product version may have three groups ("1.0.0"): read as "1.0.0.0".
        std::string text = *v;
        if (!qv::version::ParseVersion(text, &fixed.dwProductVersionMS, &fixed.dwProductVersionLS))
            (void)qv::version::ParseVersion(text + ".0", &fixed.dwProductVersionMS, &fixed.dwProductVersionLS);
    }
    fixed.dwFileOS = VOS_UNKNOWN;
    fixed.dwFileType = FileType(record);
    return fixed;
}

std::string BuildBlock(const VersionRecord& record)
{
    std::string pairs;
    for (const auto& [name, value] : record.entries) {
        pairs.append(name).push_back('\0');
        pairs.append(value).push_back('\0');
    }
    pairs.push_back('\0');
    BlockHeader header{};
    header.magic = kBlockMagic;
    header.size = static_cast<DWORD>(sizeof header + pairs.size());
    header.fixed = FixedInfo(record);
    header.translation[0] = kLanguage;
    header.translation[1] = kCodePage;
    std::string block(reinterpret_cast<const char*>(&header), sizeof header);
    return block + pairs;
}

DWORD ReadBlock(const char* file, std::string* block)
{
    if (!file)
        return ERROR_INVALID_PARAMETER;
    VersionRecord record;
    DWORD rc = qv::version::ReadVersionRecord(file, &record);
    if (rc == ERROR_SUCCESS)
        *block = BuildBlock(record);
    return rc;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Splits "\A\B\C" (either slash) into its parts, empty parts dropped.
std::vector<std::string_view> PathParts(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = path.find_first_of("\\/", pos);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > pos)
            parts.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

bool IsLanguageCodePage(std::string_view text)
{
    return text.size() == 8 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// The text of an entry in the block's pairs, or null.
const char* FindText(const char* pairs, const char* end, std::string_view wanted)
{
    const char* p = pairs;
    while (p < end && *p) {
        const char* value = p + std::strlen(p) + 1;
        if (value >= end)
            return nullptr;
        if (EqualNoCase(p, wanted))
            return value;
        p = value + std::strlen(value) + 1;
    }
    return nullptr;
}

} // namespace

DWORD GetFileVersionInfoSizeA(const char* file, DWORD* handle)
{
    if (handle)
        *handle = 0;
    std::string block;
    DWORD rc = ReadBlock(file, &block);
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return 0;
    }
    return static_cast<DWORD>(block.size());
}

BOOL GetFileVersionInfoA(const char* file, DWORD /*handle*/, DWORD size, void* data)
{
    std::string block;
    DWORD rc = ReadBlock(file, &block);
    if (rc == ERROR_SUCCESS && (!data || size < block.size()))
        rc = ERROR_INSUFFICIENT_BUFFER;
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return FALSE;
    }
    std::memcpy(data, block.data(), block.size());
    return TRUE;
}

BOOL VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* length)
{
    if (!block || !subBlock || !buffer || !length)
        return FALSE;
    BlockHeader header;
    std::memcpy(&header, block, sizeof header);
    if (header.magic != kBlockMagic || header.size < sizeof header)
        return FALSE;
    auto* base = static_cast<const char*>(block);
    std::vector<std::string_view> parts = PathParts(subBlock);
    if (parts.empty()) {
        *buffer = const_cast<char*>(base + offsetof(BlockHeader, fixed));
        *length = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    if (parts.size() == 2 && EqualNoCase(parts[0], "VarFileInfo") && EqualNoCase(parts[1], "Translation")) {
        *buffer = const_cast<char*>(base + offsetof(BlockHeader, translation));
        *length = sizeof header.translation;
        return TRUE;
    }
    if (parts.size() == 3 && EqualNoCase(parts[0], "StringFileInfo") && IsLanguageCodePage(parts[1])) {
        const char* text = FindText(base + sizeof header, base + header.size, parts[2]);
        if (!text)
            return FALSE;
        *buffer = const_cast<char*>(text);
        *length = static_cast<UINT>(std::strlen(text) + 1);
        return TRUE;
    }
    return FALSE;
}
