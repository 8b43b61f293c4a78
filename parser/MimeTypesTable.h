#pragma once
// The system's table of file types: the media types with their file extensions (Debian's
// /etc/mime.types) and the print commands of types (the "print=" entries of /etc/mailcap).
// Read once per process; every lookup ignores case.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// An extension (given without its dot) that can end a file's name: 1 to 31 letters and digits.
// Extensions with anything else in them ("cwl.json", "json-patch", "c++") are listed for some
// types, but would make a name that says something else, or that leaves its folder.
bool IsPlainExtension(std::string_view extension);

class MimeTypesTable {
public:
    // The table of the system's files.
    static const MimeTypesTable& System();

    // Reads the given files (a missing file gives an empty part of the table).
    MimeTypesTable(const std::string& mimeTypesPath, const std::string& mailcapPath);

    // The first plain extension (IsPlainExtension) listed for "type/subtype", without its dot;
    // "" when the type has none.
    std::string ExtensionFor(std::string_view mediaType) const;
    // The media type that lists the extension (given without its dot); "" when none does.
    std::string TypeForExtension(std::string_view extension) const;
    // True when the type has a print command: mailcap's "print=" for it (or for "type/*").
    bool HasPrintCommand(std::string_view mediaType) const;

private:
    void ReadMimeTypes(const std::string& path);
    void ReadMailcap(const std::string& path);

    std::unordered_map<std::string, std::string> m_extensionOfType;
    std::unordered_map<std::string, std::string> m_typeOfExtension;
    std::unordered_set<std::string> m_printable;
};
