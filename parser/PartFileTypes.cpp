#include "parser/PartFileTypes.h"

#include "charstring/CharString.h"
#include "parser/CContentInfo.h"
#include "parser/MimeTypesTable.h"
#include "parser/ParserText.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Shortcuts name another file; a part must never make the printer follow one.
const char* const kShortcutExtensions[] = {"lnk", "pif", "scf", "desktop"};

// Types the printing system (CUPS) prints without a program of the type, and pages the HTML
// printing program shows.
const char* const kPrintedTypes[] = {
    "application/pdf", "application/postscript", "text/plain", "image/gif", "image/jpeg",
    "image/png", "image/tiff", "text/html", "application/xhtml+xml",
};

bool SameText(std::string_view a, const char* b)
{
    return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// The extension (without its dot) of a part's own name, when the table allows it.
std::string NameExtension(std::string_view name, const MimeTypesTable& table)
{
    std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.size() - dot < 2)
        return {};
    std::string_view extension = name.substr(dot + 1);
    if (SameText(extension, "url"))
        return "url";
    if (!IsPlainExtension(extension))
        return {};
    for (const char* shortcut : kShortcutExtensions) {
        if (SameText(extension, shortcut))
            return {};
    }
    if (table.TypeForExtension(extension).empty())
        return {};
    std::string lower(extension);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

const char* ExtensionByType(const CContentInfo* info)
{
    MIMETYPE type = info->GetType();
    MIMETYPE subtype = info->GetSubType();
    auto is = [&](MIMETYPE t, MIMETYPE s) { return type == t && subtype == s; };
    if (IsHtmlPart(info))
        return ".HTM";
    if (is(eMimeApplication, eMimePostscript))
        return ".PS";
    if (is(eMimeApplication, eMimeMsword))
        return ".DOC";
    if (is(eMimeAudio, eMimeBasic))
        return ".AU";
    if (is(eMimeImage, eMimeGif))
        return ".GIF";
    if (is(eMimeImage, eMimeJpeg))
        return ".JPEG";
    if (is(eMimeMessage, eMimeRfc822) || is(eMimeMessage, eMimeNews) || is(eMimeText, eMimePlain))
        return ".TXT";
    if (is(eMimeText, eMimeRichtext))
        return ".RTF";
    if (is(eMimeVideo, eMimeMpeg))
        return ".MPEG";
    return "";
}

} // namespace

bool IsHtmlPart(const CContentInfo* info)
{
    return SameText(TextOf(info->GetSubTypeText()), "html");
}

CharString ExtensionForType(const CContentInfo* info)
{
    return ExtensionForType(info, MimeTypesTable::System());
}

CharString ExtensionForType(const CContentInfo* info, const MimeTypesTable& table)
{
    std::string mediaType = std::string(TextOf(info->GetTypeText())) + "/" + std::string(TextOf(info->GetSubTypeText()));
    // application/octet-stream stands for any bytes at all: it names no file type, so the part's
    // own name chooses (the table lists ".bin" for it).
    std::string extension = SameText(mediaType, "application/octet-stream") ? std::string() : table.ExtensionFor(mediaType);
    for (CharString* name : {info->GetTypeParam(CParameter::eName), info->GetDispositionParam(CParameter::eFilename)}) {
        if (extension.empty() && name)
            extension = NameExtension(TextOf(name), table);
    }
    if (extension.empty())
        return CharString(ExtensionByType(info));
    return CharString(("." + extension).c_str());
}

int IsPrintableType(const CContentInfo* info)
{
    return IsPrintableType(info, MimeTypesTable::System());
}

int IsPrintableType(const CContentInfo* info, const MimeTypesTable& table)
{
    if (info->GetType() == eMimeMultipart && info->GetSubType() == eMimeRelated)
        return 1;
    CharString extension = ExtensionForType(info, table);
    std::string_view text = TextOf(&extension);
    if (SameText(text, ".txt") || SameText(text, ".url"))
        return 1;
    if (text.size() < 2)
        return 0;
    std::string fileType = table.TypeForExtension(text.substr(1));
    if (fileType.empty())
        return 0;
    if (table.HasPrintCommand(fileType))
        return 1;
    for (const char* printed : kPrintedTypes) {
        if (SameText(fileType, printed))
            return 1;
    }
    return 0;
}
