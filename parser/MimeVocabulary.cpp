#include "parser/MimeVocabulary.h"

#include "parser/CContentInfo.h"
#include "parser/CParameter.h"

#include <strings.h>

namespace {

template <typename E, int N>
E Lookup(const char* const (&names)[N], const char* name, E unknown)
{
    if (!name)
        return unknown;
    for (int i = 0; i < N; ++i) {
        if (strcasecmp(names[i], name) == 0)
            return static_cast<E>(i);
    }
    return unknown;
}

template <int N>
const char* NameOf(const char* const (&names)[N], int value, const char* unknown)
{
    return value >= 0 && value < N ? names[value] : unknown;
}

const char* const kMimeNames[] = {
    "application", "octet-stream", "postscript", "msword", "audio", "basic", "image", "gif",
    "jpeg", "message", "rfc822", "partial", "external-body", "news", "multipart", "related",
    "mixed", "parallel", "digest", "alternative", "text", "plain", "richtext", "enriched",
    "html", "video", "mpeg",
};

const char* const kEncodingNames[] = {"7bit", "quoted-printable", "base64", "8bit", "binary"};

// The names mailers give uuencode; the first is the one the parser calls it by.
const char* const kUUEncodeNames[] = {"x-uuencode", "uuencode", "x-uue", "uue"};

const char* const kDispositionNames[] = {"inline", "attachment"};

const char* const kAttributeNames[] = {
    "type", "padding", "id", "number", "total", "access-type", "expiration", "size", "permission",
    "name", "site", "dir", "mode", "server", "subject", "boundary", "charset", "filename",
};

struct CharsetRow {
    const char* name;
    TextConverter converter;
};

const CharsetRow kCharsets[] = {
    {"US-ASCII", TextConverter::JisToShiftJis},   {"ISO-8859-1", TextConverter::JisToShiftJis},
    {"ISO-2022-JP", TextConverter::JisToShiftJis}, {"ISO-8859-2", TextConverter::ByteCopy},
    {"ISO-8859-3", TextConverter::ByteCopy},       {"ISO-8859-4", TextConverter::ByteCopy},
    {"ISO-8859-5", TextConverter::ByteCopy},       {"ISO-8859-6", TextConverter::ByteCopy},
    {"ISO-8859-7", TextConverter::ByteCopy},       {"ISO-8859-8", TextConverter::ByteCopy},
    {"ISO-8859-9", TextConverter::ByteCopy},
};

} // namespace

MIMETYPE MimeTypeFromName(const char* name)
{
    return Lookup(kMimeNames, name, eMimeUnknown);
}

const char* MimeTypeName(MIMETYPE type)
{
    return NameOf(kMimeNames, type, "Unknown");
}

TextConverter ConverterForCharset(const char* charset)
{
    if (!charset)
        return TextConverter::None;
    for (const CharsetRow& row : kCharsets) {
        if (strcasecmp(row.name, charset) == 0)
            return row.converter;
    }
    return TextConverter::None;
}

CContentInfo::eEncoding CContentInfo::EncodingFromName(const char* name)
{
    const eEncoding encoding = Lookup(kEncodingNames, name, eUnknownEncoding);
    if (encoding == eUnknownEncoding && Lookup(kUUEncodeNames, name, -1) >= 0)
        return eUUEncode;
    return encoding;
}

const char* CContentInfo::EncodingName(eEncoding encoding)
{
    if (encoding == eUUEncode)
        return kUUEncodeNames[0];
    return NameOf(kEncodingNames, encoding, "UnknownEncoding");
}

CContentInfo::eDisposition CContentInfo::DispositionFromName(const char* name)
{
    return Lookup(kDispositionNames, name, eUnknownDisposition);
}

const char* CContentInfo::DispositionName(eDisposition disposition)
{
    return NameOf(kDispositionNames, disposition, "UnknownDisposition");
}

CParameter::eAttribute CParameter::AttributeFromName(const char* name)
{
    return Lookup(kAttributeNames, name, eUnknownAttribute);
}

const char* CParameter::AttributeName(eAttribute attribute)
{
    return NameOf(kAttributeNames, attribute, "UnknownAttribute");
}
