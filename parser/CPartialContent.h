#pragma once
// CPartialContent: one fragment of a message/partial set (RFC 2046). Parsing saves the fragment
// to a fragment file in the "Body" folder, in the message-file form, so that the complete set can
// later be joined by appending the fragment files in number order:
//   - fragment 1 begins with the rebuilt header of the message that was split: the outer header's
//     fields other than Content-*, Subject, Message-ID, Encrypted and MIME-Version, then those
//     fields of the header that begins the fragment's body, then an empty line;
//   - every fragment then holds its body; all but the last leave out one empty line at their
//     very end, and only the last ends with the end line of a message file.

#include "parser/CContent.h"

#include <iosfwd>
#include <string>

class CharString;
namespace qv::msg {
class DotStuffer;
}

class CPartialContent : public CContent {
public:
    explicit CPartialContent(CContentInfo* info);

    using CContent::Parse;
    // in stands at the fragment's body (the message's own header has been read). Returns the path
    // of the fragment file. When no file can be made or written whole, nothing is left behind and
    // MachineFailure is thrown: the fragment waits for a later transaction rather than being
    // stored without its part of the set.
    CharString Parse(std::istream& in) const override;

    // Writes the header lines of in up to its empty line: with saveOwn 1 the fields that are not
    // the split message's own (kept from the outer header), with 0 only those that are.
    void SaveHeaderLines(std::istream& in, int saveOwn) const;
    // After a field's first line: writes (when write is set) the continuation lines that follow
    // and leaves the next line that is not one in *line; false at the end of the input.
    bool CheckContinuationLines(std::string* line, std::istream& in, bool write) const;
    // Writes the rest of the body.
    void SaveLines(std::istream& in) const;

private:
    void Write(const std::string& text) const;

    // The fragment file and its stuffing, while Parse writes it.
    mutable std::ostream* m_file = nullptr;
    mutable qv::msg::DotStuffer* m_stuffer = nullptr;
};
