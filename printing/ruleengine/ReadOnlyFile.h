#pragma once
// A file of the store opened for reading, closed when the holder goes: the rule engine reads a
// message's files in pieces and may leave the reading at any piece.

#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace qv::rules {

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadOnlyFile()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    // The descriptor; negative when the file could not be opened.
    int Get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace qv::rules
