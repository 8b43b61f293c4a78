#pragma once
// A stored part handed to the part printer: its body file and what the mail said about it.

#include <string>

namespace qv::printworker {

struct PrintPart {
    std::string dataPath; // the decoded body file the parser wrote
    std::string type;     // MIME type and subtype as the mail wrote them
    std::string subtype;
    std::string partName; // the file name the sender gave (name or filename parameter); may be empty
    std::string charset;  // the Content-Type charset parameter; may be empty
    long messageID = 0;   // for log lines
};

// "type/subtype" in lower case.
std::string MediaTypeOf(const PrintPart& part);
// The last path element of a path ("" for none).
std::string FileNameOf(const std::string& path);
// The extension of a path's file name with its dot (".pdf"), or "".
std::string ExtensionOf(const std::string& path);
// The document name of a part's print job: its file's name and extension.
std::string DocumentNameOf(const PrintPart& part);

} // namespace qv::printworker
