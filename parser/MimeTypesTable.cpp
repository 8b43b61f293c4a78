#include "parser/MimeTypesTable.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace {

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string Trim(const std::string& text)
{
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

bool IsPlainExtension(std::string_view extension)
{
    if (extension.empty() || extension.size() > 31)
        return false;
    return std::all_of(extension.begin(), extension.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

const MimeTypesTable& MimeTypesTable::System()
{
    static const MimeTypesTable table("/etc/mime.types", "/etc/mailcap");
    return table;
}

MimeTypesTable::MimeTypesTable(const std::string& mimeTypesPath, const std::string& mailcapPath)
{
    ReadMimeTypes(mimeTypesPath);
    ReadMailcap(mailcapPath);
}

void MimeTypesTable::ReadMimeTypes(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string type;
        std::string extension;
        words >> type;
        type = Lower(type);
        while (words >> extension) {
            extension = Lower(extension);
            if (IsPlainExtension(extension))
                m_extensionOfType.emplace(type, extension); // the first one listed
            m_typeOfExtension.emplace(extension, type);
        }
    }
}

// A mailcap entry: "type; view command; field; field=value ...", continued with a backslash.
void MimeTypesTable::ReadMailcap(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::string entry;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\\') {
            entry += line.substr(0, line.size() - 1);
            continue;
        }
        entry += line;
        std::string text = Trim(entry);
        entry.clear();
        if (text.empty() || text[0] == '#')
            continue;
        std::size_t semicolon = text.find(';');
        if (semicolon == std::string::npos)
            continue;
        std::string type = Lower(Trim(text.substr(0, semicolon)));
        std::istringstream fields(text.substr(semicolon + 1));
        std::string field;
        while (std::getline(fields, field, ';')) {
            if (Lower(Trim(field)).starts_with("print="))
                m_printable.insert(type);
        }
    }
}

std::string MimeTypesTable::ExtensionFor(std::string_view mediaType) const
{
    auto found = m_extensionOfType.find(Lower(mediaType));
    return found == m_extensionOfType.end() ? std::string() : found->second;
}

std::string MimeTypesTable::TypeForExtension(std::string_view extension) const
{
    auto found = m_typeOfExtension.find(Lower(extension));
    return found == m_typeOfExtension.end() ? std::string() : found->second;
}

bool MimeTypesTable::HasPrintCommand(std::string_view mediaType) const
{
    std::string type = Lower(mediaType);
    if (m_printable.count(type))
        return true;
    std::size_t slash = type.find('/');
    return slash != std::string::npos && m_printable.count(type.substr(0, slash) + "/*");
}
