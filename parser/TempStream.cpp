#include "parser/TempStream.h"

#include <cerrno>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferBytes = 16 * 1024;

std::string TempBase()
{
    for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "/tmp";
}

// Removes the (by then empty) private folder when the process ends.
struct PrivateFolder {
    PrivateFolder()
    {
        std::string pattern = TempBase() + "/quorvex-parser-XXXXXX";
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~PrivateFolder()
    {
        if (!path.empty())
            rmdir(path.c_str());
    }
    std::string path;
};

} // namespace

const std::string& ParserTempFolder()
{
    static PrivateFolder folder;
    return folder.path;
}

// A buffered stream over the file descriptor of an unlinked file.
class TempStream::FileBuf : public std::streambuf {
public:
    explicit FileBuf(int fd) : m_fd(fd), m_buffer(kBufferBytes, '\0') { setp(m_buffer.data(), m_buffer.data() + m_buffer.size()); }
    ~FileBuf() override { close(m_fd); }

    bool Rewind()
    {
        if (!FlushOut())
            return false;
        setp(nullptr, nullptr);
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
        return lseek(m_fd, 0, SEEK_SET) == 0;
    }

protected:
    int_type overflow(int_type c) override
    {
        if (!pbase() || !FlushOut())
            return traits_type::eof(); // read-only after Rewind
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return FlushOut() ? 0 : -1; }
    int_type underflow() override
    {
        ssize_t n;
        do {
            n = read(m_fd, m_buffer.data(), m_buffer.size());
        } while (n < 0 && errno == EINTR);
        if (n <= 0)
            return traits_type::eof();
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    bool FlushOut()
    {
        char* p = pbase();
        while (p && p < pptr()) {
            ssize_t n = write(m_fd, p, static_cast<std::size_t>(pptr() - p));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n;
        }
        if (pbase())
            setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
        return true;
    }

    int m_fd;
    std::string m_buffer;
};

TempStream::TempStream()
{
    const std::string& folder = ParserTempFolder();
    if (folder.empty())
        throw "Could not create a temporary file";
    std::string path = folder + "/~TMPXXXXXX";
    int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        throw "Could not create a temporary file";
    unlink(path.c_str());
    m_buf = std::make_unique<FileBuf>(fd);
    m_stream = std::make_unique<std::iostream>(m_buf.get());
    m_stream->exceptions(std::ios::goodbit);
}

TempStream::~TempStream() = default;

std::ostream& TempStream::Out()
{
    return *m_stream;
}

std::istream& TempStream::Rewind()
{
    if (!m_buf->Rewind() || m_stream->bad())
        throw "Could not write a temporary file";
    m_stream->clear();
    return *m_stream;
}
