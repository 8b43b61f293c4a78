#pragma once
// The MIME vocabulary the parser speaks: the type and subtype names in one enumeration, and the
// character sets it can turn into the system's code pages. Every lookup ignores case.

// Type and subtype names share one enumeration; a name not in it gives eMimeUnknown (27), whose
// name is "Unknown".
enum MIMETYPE {
    eMimeApplication = 0,
    eMimeOctetStream = 1,
    eMimePostscript = 2,
    eMimeMsword = 3,
    eMimeAudio = 4,
    eMimeBasic = 5,
    eMimeImage = 6,
    eMimeGif = 7,
    eMimeJpeg = 8,
    eMimeMessage = 9,
    eMimeRfc822 = 10,
    eMimePartial = 11,
    eMimeExternalBody = 12,
    eMimeNews = 13,
    eMimeMultipart = 14,
    eMimeRelated = 15,
    eMimeMixed = 16,
    eMimeParallel = 17,
    eMimeDigest = 18,
    eMimeAlternative = 19,
    eMimeText = 20,
    eMimePlain = 21,
    eMimeRichtext = 22,
    eMimeEnriched = 23,
    eMimeHtml = 24,
    eMimeVideo = 25,
    eMimeMpeg = 26,
    eMimeUnknown = 27,
};

MIMETYPE MimeTypeFromName(const char* name);
const char* MimeTypeName(MIMETYPE type);

// How the text of a character set becomes text of the system's code pages.
enum class TextConverter {
    None,         // a character set the system cannot show: the bytes are not converted
    JisToShiftJis, // US-ASCII, ISO-8859-1 and ISO-2022-JP (single-byte text passes unchanged)
    ByteCopy,     // ISO-8859-2 to ISO-8859-9
};

TextConverter ConverterForCharset(const char* charset);
