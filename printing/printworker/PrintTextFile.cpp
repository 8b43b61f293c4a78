#include "printing/printworker/PrintTextFile.h"

#include "printing/printworker/TextDecoding.h"
#include "printing/printworker/TextPagePrinter.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace qv::printworker {

namespace {

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* why)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *why = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        *why = "cannot read " + path;
        return false;
    }
    return true;
}

} // namespace

TextFileOutcome PrintTextFile(const std::string& path, const std::string& documentName, const std::string& charset)
{
    TextFileOutcome outcome;
    std::string bytes;
    if (path.empty() || !ReadWholeFile(path, &bytes, &outcome.failure)) {
        if (path.empty())
            outcome.failure = "the part has no stored file";
        outcome.result = TextFileResult::CannotRead;
        return outcome;
    }
    const std::u16string text = DecodePartText(bytes, charset);

    TextPagePrinter printer(documentName);
    printer.PrintHeaderBlock();
    std::u16string_view rest = text;
    while (!rest.empty() && printer.IsValid()) {
        const std::size_t end = rest.find(u'\n');
        std::u16string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        printer.PrintLine(line, true);
        rest.remove_prefix(end == std::u16string_view::npos ? rest.size() : end + 1);
    }
    printer.FinishPage();
    if (printer.EndDocument()) {
        outcome.result = TextFileResult::Printed;
    } else {
        outcome.result = TextFileResult::NotPrinted;
        outcome.failure = printer.FailureText();
    }
    return outcome;
}

} // namespace qv::printworker
