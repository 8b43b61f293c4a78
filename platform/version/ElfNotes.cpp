#include "platform/version/ElfNotes.h"

#include "platform/version/VersionRecord.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

namespace qv::version::detail {

namespace {

// Program and section header tables above this many entries are not believed.
constexpr std::size_t kMaxHeaders = 4096;

DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_CANTREAD;
    }
}

class ElfFile {
public:
    explicit ElfFile(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ElfFile()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    ElfFile(const ElfFile&) = delete;
    ElfFile& operator=(const ElfFile&) = delete;

    int Fd() const { return m_fd; }

    // Exactly size bytes at offset; false on a short file or a read error.
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const
    {
        auto* bytes = static_cast<char*>(buffer);
        while (size > 0) {
            ssize_t n = pread(m_fd, bytes, size, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            bytes += n;
            size -= static_cast<std::size_t>(n);
            offset += static_cast<std::uint64_t>(n);
        }
        return true;
    }

    template <typename T>
    bool ReadTable(std::uint64_t offset, std::size_t count, std::size_t entrySize, std::vector<T>* table) const
    {
        if (count > kMaxHeaders || entrySize != sizeof(T))
            return false;
        table->resize(count);
        return count == 0 || ReadAt(offset, table->data(), count * sizeof(T));
    }

private:
    int m_fd;
};

std::size_t AlignUp(std::size_t value, std::size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Walks the notes of one note area. Notes are 4-byte aligned, except in areas aligned to 8
// (the GNU property notes), where the descriptors are 8-byte aligned too.
bool FindInArea(std::string_view area, std::size_t alignment, std::string_view owner, DWORD type,
                std::string* descriptor)
{
    alignment = alignment == 8 ? 8 : 4;
    std::size_t pos = 0;
    while (area.size() - pos >= sizeof(ElfW(Nhdr))) {
        ElfW(Nhdr) header;
        std::memcpy(&header, area.data() + pos, sizeof header);
        std::size_t nameAt = pos + sizeof header;
        std::size_t descAt = AlignUp(nameAt + header.n_namesz, alignment);
        if (header.n_namesz > area.size() || header.n_descsz > area.size() || descAt > area.size() ||
            header.n_descsz > area.size() - descAt)
            return false;
        std::string_view name = area.substr(nameAt, header.n_namesz);
        if (!name.empty() && name.back() == '\0')
            name.remove_suffix(1);
        if (header.n_type == type && name == owner) {
            descriptor->assign(area.substr(descAt, header.n_descsz));
            return true;
        }
        pos = AlignUp(descAt + header.n_descsz, alignment);
    }
    return false;
}

bool FindInFileArea(const ElfFile& file, std::uint64_t offset, std::uint64_t size, std::uint64_t alignment,
                    std::string_view owner, DWORD type, std::size_t maxBytes, std::string* descriptor)
{
    if (size == 0 || size > maxBytes)
        return false;
    std::string area(static_cast<std::size_t>(size), '\0');
    return file.ReadAt(offset, area.data(), area.size()) &&
           FindInArea(area, static_cast<std::size_t>(alignment), owner, type, descriptor);
}

bool IsNativeElf(const ElfW(Ehdr) & header)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr unsigned char kData = ELFDATA2LSB;
#else
    constexpr unsigned char kData = ELFDATA2MSB;
#endif
    constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == kClass &&
           header.e_ident[EI_DATA] == kData;
}

} // namespace

DWORD FindElfNote(const std::string& path, std::string_view owner, DWORD type, std::size_t maxBytes,
                  std::string* descriptor)
{
    ElfFile file(path);
    if (file.Fd() < 0)
        return ErrorFromErrno(errno);
    ElfW(Ehdr) header;
    if (!file.ReadAt(0, &header, sizeof header) || !IsNativeElf(header))
        return ERROR_RESOURCE_TYPE_NOT_FOUND;

    std::vector<ElfW(Phdr)> segments;
    if (file.ReadTable(header.e_phoff, header.e_phnum, header.e_phentsize, &segments)) {
        for (const auto& segment : segments) {
            if (segment.p_type == PT_NOTE && FindInFileArea(file, segment.p_offset, segment.p_filesz, segment.p_align,
                                                            owner, type, maxBytes, descriptor))
                return ERROR_SUCCESS;
        }
    }
    std::vector<ElfW(Shdr)> sections;
    if (file.ReadTable(header.e_shoff, header.e_shnum, header.e_shentsize, &sections)) {
        for (const auto& section : sections) {
            if (section.sh_type == SHT_NOTE && FindInFileArea(file, section.sh_offset, section.sh_size,
                                                              section.sh_addralign, owner, type, maxBytes, descriptor))
                return ERROR_SUCCESS;
        }
    }
    return ERROR_RESOURCE_TYPE_NOT_FOUND;
}

} // namespace qv::version::detail
