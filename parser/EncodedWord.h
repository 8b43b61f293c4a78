#pragma once
// RFC 2047 encoded words ("=?" charset "?" encoding "?" text "?="), for the header grammar.

#include <string>
#include <string_view>

// One encoded word as read. Encoding "B" is base64 (irregular characters are skipped), "Q" is
// quoted-printable with "_" for a space (a malformed "=" escape is dropped); either case. A word
// of no bytes ("=?utf-8?q??=", which mailers write for a name-less user or at the end of a split
// file name) is empty text, whatever its charset.
struct EncodedWordText {
    std::string charset;    // as written
    std::string bytes;      // the decoded bytes, still in charset
    std::string form;       // the whole word as written
    bool decodable = false; // a known encoding, and a charset the system converts to UTF-8
};

[[nodiscard]] EncodedWordText ReadEncodedWord(std::string_view charset, std::string_view encoding,
                                              std::string_view text);

// The text of one encoded word in the stored header encoding (UTF-8); a word in an unknown
// encoding or in a charset the system cannot convert keeps its whole form, "=?" to "?=".
[[nodiscard]] std::string DecodeEncodedWord(std::string_view charset, std::string_view encoding,
                                            std::string_view text);
