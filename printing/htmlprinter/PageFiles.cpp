#include "printing/htmlprinter/PageFiles.h"

#include "printing/htmlprinter/HtmlPrinterLaunch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace qv::htmlprinter {

namespace {

// A message keeps at most 10,000 parts, each with a short stored name: far less than this.
constexpr std::size_t kMaxPageFilesBytes = 4 * 1024 * 1024;

} // namespace

bool ReadPageFiles(PageFiles* files, std::string* why)
{
    files->reset();
    const char* from = std::getenv(kPageFilesVariable);
    if (!from)
        return true;
    if (std::strcmp(from, kPageFilesOnInput) != 0) {
        *why = std::string(kPageFilesVariable) + " names no known source: " + from;
        return false;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *why = std::string("cannot read the message's files from standard input: ") + std::strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kMaxPageFilesBytes) {
            *why = "the list of the message's files is longer than " + std::to_string(kMaxPageFilesBytes) + " bytes";
            return false;
        }
    }
    files->emplace();
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (end > at)
            (*files)->insert(text.substr(at, end - at));
        at = end + 1;
    }
    return true;
}

} // namespace qv::htmlprinter
