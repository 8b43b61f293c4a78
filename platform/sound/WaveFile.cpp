// Recognising a WAVE file before it is handed to the player: QSoundEffect plays WAVE only and
// reports a bad file later, asynchronously; PlaySoundA must answer at once whether it started.

#include "platform/sound/Sound.h"

#include <QFile>
#include <QString>

#include <cstring>

namespace {

// A RIFF chunk header: four-character id and little-endian size.
constexpr int kChunkHeaderSize = 8;
// A header larger than this is not a sound the system plays (the notes are a few seconds).
constexpr qint64 kLongestHeaderWalk = 1 << 20;

DWORD LittleEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24;
}

} // namespace

namespace qv::sound {

bool IsWaveFile(const std::string& location)
{
    QFile file(QString::fromStdString(location));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char header[12];
    if (file.read(header, sizeof header) != sizeof header || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return false;
    bool format = false;
    char chunk[kChunkHeaderSize];
    while (file.pos() < kLongestHeaderWalk && file.read(chunk, sizeof chunk) == sizeof chunk) {
        const DWORD size = LittleEndian32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0)
            format = size >= 16;
        else if (std::memcmp(chunk, "data", 4) == 0)
            return format;
        // Chunks are padded to an even size.
        if (!file.seek(file.pos() + qint64(size) + (size & 1)))
            return false;
    }
    return false;
}

} // namespace qv::sound
