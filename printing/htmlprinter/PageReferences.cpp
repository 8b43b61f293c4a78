#include "printing/htmlprinter/PageReferences.h"

#include <QByteArray>
#include <QUrl>

#include <array>
#include <cctype>
#include <optional>

namespace qv::htmlprinter {

namespace {

constexpr std::string_view kDelimiters = " \t\r\n\f\v\"'<>()=,;&`";

constexpr std::array<bool, 256> DelimiterTable()
{
    std::array<bool, 256> table{};
    for (char c : kDelimiters)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}

constexpr std::array<bool, 256> kIsDelimiter = DelimiterTable();

bool IsDelimiter(char c)
{
    return kIsDelimiter[static_cast<unsigned char>(c)];
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// "cid:", "http:", "data:": letters, digits, "+", "-" and "." before a ":" that comes first.
bool HasScheme(std::string_view word)
{
    if (word.empty() || !std::isalpha(static_cast<unsigned char>(word[0])))
        return false;
    for (char c : word.substr(1)) {
        if (c == ':')
            return true;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return false;
}

// The path part of a reference (before "?" or "#"), with where it begins in the word and whether
// it is absolute; nullopt for what is no path of this machine.
struct PathPart {
    std::size_t skipped = 0; // bytes of the word before the path ("file:", "file://")
    std::string_view path;
    bool absolute = false;
};

std::optional<PathPart> PathOf(std::string_view word)
{
    PathPart part;
    if (StartsWithNoCase(word, "file:")) {
        part.skipped = word.substr(5).starts_with("///") ? 7 : 5;
        part.absolute = true;
    } else if (word.starts_with('/')) {
        part.absolute = true;
    } else if (HasScheme(word)) {
        return std::nullopt;
    }
    part.path = word.substr(part.skipped);
    part.path = part.path.substr(0, part.path.find_first_of("?#"));
    // "//host/..." names another machine.
    if (part.absolute && (!part.path.starts_with('/') || part.path.starts_with("//")))
        return std::nullopt;
    return part;
}

std::string Decoded(std::string_view text)
{
    if (text.find('%') == std::string_view::npos)
        return std::string(text);
    const QByteArray encoded(text.data(), static_cast<qsizetype>(text.size()));
    const QByteArray bytes = QByteArray::fromPercentEncoding(encoded);
    return bytes.toStdString();
}

std::optional<FolderReference> ReferenceIn(std::string_view word, std::size_t offset, std::string_view folder)
{
    const std::optional<PathPart> part = PathOf(word);
    if (!part || part->path.empty())
        return std::nullopt;
    std::string name = Decoded(part->path);
    if (part->absolute) {
        if (name.size() <= folder.size() + 1 || !name.starts_with(folder) || name[folder.size()] != '/')
            return std::nullopt;
        name.erase(0, folder.size() + 1);
    } else {
        while (name.starts_with("./"))
            name.erase(0, 2);
    }
    const bool inFolder = name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
    if (name.empty() || name == "." || name == ".." || !inFolder)
        return std::nullopt;
    return FolderReference{offset, part->skipped + part->path.size(), std::move(name), part->absolute};
}

} // namespace

void ForEachFolderReference(std::string_view page, std::string_view folder,
                            const std::function<void(const FolderReference&)>& found)
{
    std::size_t at = 0;
    while (at < page.size()) {
        while (at < page.size() && IsDelimiter(page[at]))
            ++at;
        const std::size_t start = at;
        while (at < page.size() && !IsDelimiter(page[at]))
            ++at;
        if (at == start)
            continue;
        if (const std::optional<FolderReference> reference = ReferenceIn(page.substr(start, at - start), start, folder))
            found(*reference);
    }
}

std::string PointReferencesAt(std::string_view page, std::string_view folder,
                              const std::unordered_set<std::string>& moved, const std::string& newFolder)
{
    std::string out;
    out.reserve(page.size());
    std::size_t copied = 0;
    ForEachFolderReference(page, folder, [&](const FolderReference& reference) {
        if (!reference.absolute || !moved.contains(reference.name))
            return;
        out.append(page.substr(copied, reference.offset - copied));
        const std::string path = newFolder + "/" + reference.name;
        out += "file://";
        out += QUrl::toPercentEncoding(QByteArray::fromStdString(path), "/~:").toStdString();
        copied = reference.offset + reference.length;
    });
    out.append(page.substr(copied));
    return out;
}

} // namespace qv::htmlprinter
