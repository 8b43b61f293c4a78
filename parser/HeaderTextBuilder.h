#pragma once
// Builds the text of a Subject or Content-Description field, of a quoted string or of a phrase
// from the pieces the grammar reads, in the stored header encoding (UTF-8), with RFC 2047's
// rules for encoded words:
// - white space that stands between two encoded words is dropped, all other white space is kept
//   as written (folds unfolded);
// - the bytes of adjacent encoded words of one charset are joined before they are converted, so
//   a character split over two words comes out whole;
// - a word that cannot be decoded stays in its whole "=?...?=" form, as ordinary text;
// - a word of no text adds nothing, and the white space before it is dropped.
// Runs of ordinary text are converted as HeaderBytesToUtf8 says.

#include <string>

class CharString;
struct EncodedWordText;

class HeaderTextBuilder {
public:
    // Each takes over (and deletes) its argument; null is allowed and adds nothing.
    void AddText(CharString* text);
    void AddSpace(CharString* blanks);
    void AddEncodedWord(EncodedWordText* word);
    // A piece of a quoted string: white space after another piece is white space as AddSpace
    // takes it (dropped between encoded words); anything else is text.
    void AddQuotedText(CharString* text);
    // Phrase items: a word or an encoded word, one space between items except between two
    // encoded words.
    void AddPhraseWord(CharString* word);
    void AddPhraseEncodedWord(EncodedWordText* word);
    // A period in a phrase (RFC 5322 4.1): put right after the item before it; spaced: white
    // space follows it, and so one space comes before the next item.
    void AddPhrasePeriod(bool spaced);

    // The text as a new CharString (null when memory is exhausted).
    CharString* Take();

private:
    void AddRaw(const std::string& text);
    void AddEncoded(const EncodedWordText& word);
    void FlushRaw();
    void FlushEncoded();

    std::string m_text;         // converted so far
    std::string m_raw;          // ordinary text not yet converted
    std::string m_charset;      // the charset of m_encoded
    std::string m_encoded;      // the joined bytes of the latest encoded words, not yet converted
    std::string m_pendingSpace; // white space after the latest piece
    bool m_havePiece = false;
    bool m_lastEncoded = false;
    bool m_glued = false; // the next phrase item follows a period without a space
};
