#pragma once
// OspreyAttachment: one attachment of a Hotmail message page: its file name (as the page shows
// it, without the size after it), its download link, the part headers built for it on its first
// download, and whether it is written as text (else in base64).
//
// OspreyAttachmentError: a failure while an attachment is fetched or written; its text is the
// one reported on the status line.

#include <string>

struct OspreyAttachment {
    // The most bytes of a name taken from the page.
    static constexpr std::size_t kMaxName = 259;

    std::string name;
    std::string link;
    std::string partHeaders;
    bool textual = false;
};

struct OspreyAttachmentError {
    const char* text;
};
