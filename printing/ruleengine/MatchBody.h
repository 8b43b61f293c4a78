#pragma once
// The body test of a printing instruction: the message's stored parts (the body files the
// parser wrote) compared with the instruction's body keyword under its body logic.
//
// Logic 1 (always true) succeeds at once: it needs no part at all. Otherwise the parts of every
// header of the message are tried in stored order; with a body keyword only parts whose
// extension contains "TXT" or "HTM". Logic 2 and 3 (and an invalid logic) succeed at the first
// part that passes the file test. Logic 4, "does not contain", succeeds only when no part that
// can be read contains the keyword: a message whose body says it in one part and not in an
// attached text file lacks nothing. Both fail when no part can be read (also for a message
// without parts).
//
// The file test of one part: the file's contents (for an extension containing "HTM", its text
// without tags), in UTF-8 where its charset can be converted (ScanBodyFile), compared with the
// keyword. A file that cannot be opened or holds nothing to
// compare is logged (Error) and fails.

#include "printing/ruleengine/BodyScan.h"

#include <cstddef>
#include <string>
#include <vector>

class CDBConnection;

namespace qv::rules {

class RuleEngineHost;

// The extension of a path's file name with its dot, upper-cased (".HTM"); "" without one.
std::string UpperExtension(const std::string& path);

// The file test of one part with one keyword.
[[nodiscard]] bool MatchBodyFile(const std::string& path, const char* keyword, unsigned long logic,
                                 const RuleEngineHost& host);

// The body tests of one message under the body keywords its instructions have. The message's
// parts are read from the store once, at the first test that needs them, and each part's file
// is read at most once, for all the keywords at once (ScanBodyFile); a part that no keyword
// looks into is not read beyond what tells whether it can be (a part that is not text, with an
// empty keyword).
class MessageBody {
public:
    // The part query runs on connection.
    MessageBody(long messageID, CDBConnection* connection, std::vector<BodyKeyword> keywords);

    // The body test with keywords[keyword].
    [[nodiscard]] bool MatchBody(std::size_t keyword, const RuleEngineHost& host);

private:
    struct Part {
        std::string path;
        std::string charset; // of its Content-Type; "" when none
        bool text = false; // its extension contains "TXT" or "HTM"
        bool html = false; // its extension contains "HTM"
        bool scanned = false;
        ScanResult result = ScanResult::CannotOpen;
        std::vector<char> contains; // by keyword, once scanned
    };
    void ReadParts();
    void Scan(Part& part);

    long m_messageID;
    CDBConnection* m_connection;
    std::vector<BodyKeyword> m_keywords;
    std::vector<BodyKeyword> m_empty; // what a part that is not text is scanned for: nothing
    bool m_partsRead = false;
    std::vector<Part> m_parts;
};

} // namespace qv::rules
