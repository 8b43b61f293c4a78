#pragma once
// Builds the text of a Subject or Content-Description field, or of a phrase, from the pieces the
// grammar reads, with RFC 2047's rule for encoded words: white space that stands between two
// encoded words is dropped, all other white space is kept as written (folds unfolded).

#include <string>

class CharString;

class HeaderTextBuilder {
public:
    // Each takes over (and deletes) its argument; null is allowed and adds nothing.
    void AddText(CharString* text);
    void AddSpace(CharString* blanks);
    void AddEncodedWord(CharString* text);
    // Phrase items: a word or an encoded word, one space between items except between two
    // encoded words.
    void AddPhraseWord(CharString* word);
    void AddPhraseEncodedWord(CharString* text);

    // The text as a new CharString (null when memory is exhausted).
    CharString* Take() const;

private:
    void AddPiece(CharString* piece, bool encoded);

    std::string m_text;
    std::string m_pendingSpace;
    bool m_havePiece = false;
    bool m_lastEncoded = false;
};
