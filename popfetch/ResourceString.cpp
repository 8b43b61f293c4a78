#include "popfetch/ResourceString.h"

#include "platform/com/Com.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

ResourceString::ResourceString()
    : m_module(OwnModule())
{
}

ResourceString::ResourceString(const char* text)
    : CharString(text), m_module(OwnModule())
{
}

ResourceString::ResourceString(const ResourceString& other)
    : CharString(other), m_module(OwnModule())
{
}

ResourceString::ResourceString(const CharString& other)
    : CharString(other), m_module(OwnModule())
{
}

std::string ResourceString::OwnModuleName()
{
    static const std::string name =
        qv::com::ModulePathOf(reinterpret_cast<const void*>(&ResourceString::OwnModuleName));
    return name;
}

HINSTANCE ResourceString::OwnModule()
{
    return FindStringTableModule(OwnModuleName().c_str());
}

HINSTANCE ResourceString::RegisterOwnStringTable(std::span<const StringTableEntry> entries)
{
    return RegisterStringTable(OwnModuleName().c_str(), entries);
}

bool ResourceString::LoadString(UINT id, HINSTANCE module)
{
    if (!module)
        module = m_module ? m_module : OwnModule();
    if (module && LoadStringResource(module, id))
        return !IsEmpty();
    Empty();
    return false;
}

bool ResourceString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int ok = vsprintf(format, args);
    va_end(args);
    return ok != 0;
}

char* ResourceString::GetBuffer(unsigned long n)
{
    if (MaxLength() < n && !SetMaxLength(n))
        return nullptr;
    return GetBufferPtr();
}

void ResourceString::ReleaseBuffer(long n)
{
    char* buffer = GetBufferPtr();
    if (!buffer)
        return;
    unsigned long max = MaxLength();
    unsigned long end = n < 0 ? strnlen(buffer, max) : std::min(static_cast<unsigned long>(n), max);
    buffer[end] = '\0';
}

void ResourceString::Empty()
{
    CopyFrom("");
}

ResourceString operator+(const char* text, const ResourceString& string)
{
    ResourceString result(text);
    result += string;
    return result;
}
