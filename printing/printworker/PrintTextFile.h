#pragma once
// Printing a text file with the text page printer: the header block of the current message,
// then every line of the file, decoded from the part's charset.

#include <string>

namespace qv::printworker {

enum class TextFileResult {
    Printed,
    CannotRead, // the file could not be read; no job was started
    NotPrinted, // the job failed (see failure)
};

struct TextFileOutcome {
    TextFileResult result = TextFileResult::NotPrinted;
    std::string failure; // what went wrong, in words
};

// Prints the file under the document name. charset: the part's Content-Type charset ("" when
// it has none; see DecodePartText).
TextFileOutcome PrintTextFile(const std::string& path, const std::string& documentName, const std::string& charset);

} // namespace qv::printworker
