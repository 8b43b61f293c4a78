#pragma once
// ResourceString: a CharString that loads texts from the string table of the module (shared
// library or program) whose code holds it, without being told which module that is.
//
// A module's string table is registered under the module's own file path. ResourceString finds
// that path from the address of its own code, and each library compiles its own copy of this
// code, so a plug-in library reads its own table even where several are loaded:
//
//     static const StringTableEntry kStrings[] = {{133, "Logging onto POP3 server"}};
//     ResourceString::RegisterOwnStringTable(kStrings);   // once, in the module
//     ResourceString text;
//     text.LoadString(133);

#include "charstring/CharString.h"
#include "platform/resources/Resources.h"

#include <span>
#include <string>

class ResourceString : public CharString {
public:
    ResourceString();
    ResourceString(const char* text);
    ResourceString(const ResourceString& other);
    ResourceString(const CharString& other);
    ResourceString& operator=(const ResourceString& other) = default;
    using CharString::operator=;

    // Loads string id of module (null: this code's own module). True when found; otherwise the
    // string is emptied. Texts are cut to 255 bytes.
    bool LoadString(UINT id, HINSTANCE module = nullptr);
    // printf-style formatting (the rules of CharString::sprintf). False when it fails.
    bool Format(const char* format, ...);
    // Makes room for at least n bytes of text and gives the writable buffer (null when no room
    // can be made). The text keeps its bytes up to the old length.
    char* GetBuffer(unsigned long n);
    // Ends the text at byte n, or at its first NUL for -1 (never past the buffer).
    void ReleaseBuffer(long n = -1);
    void Empty();

    HINSTANCE Module() const { return m_module; }

    // The module whose code holds this copy of ResourceString, and its string-table handle (null
    // while it has registered no table).
    static std::string OwnModuleName();
    static HINSTANCE OwnModule();
    // Registers entries as the string table of OwnModuleName(); answers its handle.
    static HINSTANCE RegisterOwnStringTable(std::span<const StringTableEntry> entries);

private:
    HINSTANCE m_module;
};

// A new string of text followed by string.
ResourceString operator+(const char* text, const ResourceString& string);
