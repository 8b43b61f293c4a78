#include "printing/ruleengine/PrefixSubject.h"

#include "printing/ruleengine/ReadOnlyFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <strings.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::rules {

namespace {

constexpr std::string_view kSubjectField = "Subject:";
// How much of the message is held at a time, whatever its size.
constexpr std::size_t kPieceBytes = 64 * 1024;

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads up to size bytes at the descriptor's position into buffer; the count, -1 on an error.
ssize_t ReadSome(int fd, char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = read(fd, buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Finds where the prefix goes in a stored message that comes in pieces: after "Subject:" and
// the blanks and tabs that follow it, on the first line of the header block (which ends after
// its first empty line, "\r\n\r\n", or is the whole text without one) that begins with it in
// any case.
class SubjectFinder {
public:
    // True once the answer is known.
    bool Feed(std::string_view piece)
    {
        for (std::size_t i = 0; i < piece.size() && !m_done; ++i, ++m_at)
            Take(piece[i]);
        return m_done;
    }

    // At the end of the text: the prefix goes at its end when it ends right after the field.
    void Finish()
    {
        if (!m_done && m_afterField)
            m_offset = m_at;
        m_done = true;
    }

    std::size_t Offset() const { return m_offset; }

private:
    void Take(char c)
    {
        if (m_afterField) {
            if (c == ' ' || c == '\t')
                return;
            m_offset = m_at;
            m_done = true;
            return;
        }
        m_last = (m_last << 8) | static_cast<unsigned char>(c);
        if ((m_at == 1 && (m_last & 0xFFFF) == 0x0D0A) || m_last == 0x0D0A0D0A) {
            m_done = true; // the header ended without the field
            return;
        }
        if (m_lineStart)
            m_matched = 0;
        m_lineStart = c == '\n';
        if (m_matched < 0)
            return;
        if (std::tolower(static_cast<unsigned char>(c)) !=
            std::tolower(static_cast<unsigned char>(kSubjectField[static_cast<std::size_t>(m_matched)]))) {
            m_matched = -1;
            return;
        }
        if (++m_matched == static_cast<int>(kSubjectField.size()))
            m_afterField = true;
    }

    std::size_t m_at = 0;     // offset of the next byte
    std::uint32_t m_last = 0; // the last four bytes
    bool m_lineStart = true;
    int m_matched = -1; // bytes of the field name matched on this line; -1 when it cannot match
    bool m_afterField = false;
    bool m_done = false;
    std::size_t m_offset = std::string_view::npos;
};

// Copies the rest of in to out from in's position; false on any failure.
bool CopyRest(int in, int out, char* buffer, std::size_t limit = static_cast<std::size_t>(-1))
{
    while (limit > 0) {
        const ssize_t n = ReadSome(in, buffer, std::min(limit, kPieceBytes));
        if (n < 0)
            return false;
        if (n == 0)
            return limit == static_cast<std::size_t>(-1);
        if (!WriteAll(out, std::string_view(buffer, static_cast<std::size_t>(n))))
            return false;
        if (limit != static_cast<std::size_t>(-1))
            limit -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the message of in with the prefix at offset to a new file at work (never an existing
// one) with the given mode, synced. False when the file exists already or any step fails; a
// file made here is then removed.
bool WriteWorkFile(int in, const std::string& work, mode_t mode, std::size_t offset, char* buffer)
{
    const int fd = open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, mode) == 0 && lseek(in, 0, SEEK_SET) == 0 && CopyRest(in, fd, buffer, offset) &&
              WriteAll(fd, kSubjectPrefix) && CopyRest(in, fd, buffer) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok)
        unlink(work.c_str());
    return ok;
}

} // namespace

std::size_t SubjectPrefixOffset(std::string_view stored)
{
    SubjectFinder finder;
    if (!finder.Feed(stored))
        finder.Finish();
    return finder.Offset();
}

std::string PrefixWorkPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string base = hasExtension ? path.substr(0, dot) : path;
    const bool ownIsTmp = hasExtension && strcasecmp(path.c_str() + dot, ".tmp") == 0;
    return base + (ownIsTmp ? ".txt" : ".tmp");
}

bool PrefixSubject(const std::string& path)
{
    // The message is read in pieces, twice: up to the place of the prefix, then whole into the
    // new file. It is never held whole, however large.
    const ReadOnlyFile file(path);
    struct stat st {};
    if (file.Get() < 0 || fstat(file.Get(), &st) != 0)
        return false;
    const std::unique_ptr<char[]> buffer(new char[kPieceBytes]);
    SubjectFinder finder;
    for (bool known = false; !known;) {
        const ssize_t n = ReadSome(file.Get(), buffer.get(), kPieceBytes);
        if (n < 0)
            return false;
        if (n == 0) {
            finder.Finish();
            break;
        }
        known = finder.Feed(std::string_view(buffer.get(), static_cast<std::size_t>(n)));
    }
    const std::size_t at = finder.Offset();
    if (at == std::string_view::npos)
        return false;
    const std::string work = PrefixWorkPath(path);
    if (!WriteWorkFile(file.Get(), work, st.st_mode & 07777, at, buffer.get()))
        return false;
    if (rename(work.c_str(), path.c_str()) != 0) {
        unlink(work.c_str());
        return false;
    }
    return true;
}

} // namespace qv::rules
