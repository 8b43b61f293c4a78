#include "popfetch/MessageFileReader.h"

#include "popfetch/MessageCodec.h"
#include "popfetch/TextFile.h"
#include "platform/wintypes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::msg {

MessageText DecodeStoredMessage(std::string_view stored)
{
    MessageText message;
    std::string text;
    DotDecoder decoder;
    decoder.Put(stored, &text);
    message.endLine = decoder.Ended();
    decoder.Flush(&text);
    // The header keeps the CR LF of its last line; the empty line after it belongs to neither.
    std::size_t bodyStart = HeaderLength(text);
    std::size_t headerEnd = bodyStart;
    if (bodyStart == 2 && text.starts_with("\r\n"))
        headerEnd = 0;
    else if (bodyStart >= 4 && text.compare(bodyStart - 4, 4, "\r\n\r\n") == 0)
        headerEnd = bodyStart - 2;
    message.header = text.substr(0, headerEnd);
    message.body = text.substr(bodyStart);
    return message;
}

bool ReadMessageFile(const std::string& path, MessageText* message)
{
    std::string stored;
    DWORD rc = files::ReadWholeFile(path, &stored);
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return false;
    }
    *message = DecodeStoredMessage(stored);
    return true;
}

bool EndsWithEndLine(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    char last[kEndLine.size()];
    bool ends = fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(sizeof last) &&
                pread(fd, last, sizeof last, st.st_size - static_cast<off_t>(sizeof last)) ==
                    static_cast<ssize_t>(sizeof last) &&
                std::string_view(last, sizeof last) == kEndLine;
    close(fd);
    return ends;
}

} // namespace qv::msg
