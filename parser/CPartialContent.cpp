#include "parser/CPartialContent.h"

#include "charstring/CharString.h"
#include "parser/BodyFiles.h"
#include "parser/CContentInfo.h"
#include "parser/ParserFailure.h"
#include "parser/ParserText.h"
#include "popfetch/MessageCodec.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <strings.h>

namespace {

// The header fields of the split message itself, which the first fragment's inner header holds.
bool IsOwnField(const std::string& line)
{
    static const char* const kPrefixes[] = {"Content-", "Subject", "Message-ID", "Encrypted", "MIME-Version"};
    for (const char* prefix : kPrefixes) {
        if (strncasecmp(line.c_str(), prefix, std::strlen(prefix)) == 0)
            return true;
    }
    return false;
}

bool IsContinuation(const std::string& line)
{
    return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

int NumberParam(const CContentInfo* info, CParameter::eAttribute attribute)
{
    CharString* value = info->GetTypeParam(attribute);
    return value ? value->ToInt() : 0;
}

} // namespace

CPartialContent::CPartialContent(CContentInfo* info) : CContent(info) {}

CharString CPartialContent::Parse(std::istream& in) const
{
    CharString path = MakeBodyFileName(".txt");
    if (path.IsNull())
        throw MachineFailure("Could not create a temporary file");
    std::ofstream file(path.GetSafeBufferPtr(), std::ios::binary | std::ios::trunc);
    if (!file) {
        std::remove(path.GetSafeBufferPtr());
        throw MachineFailure("Could not write a message/partial fragment file.");
    }
    qv::msg::DotStuffer stuffer;
    m_file = &file;
    m_stuffer = &stuffer;
    if (NumberParam(GetContentInfo(), CParameter::eNumber) == 1) {
        in.clear();
        if (in.seekg(0)) {
            SaveHeaderLines(in, 1);
            SaveHeaderLines(in, 0);
            Write("\r\n");
        }
    }
    SaveLines(in);
    m_file = nullptr;
    m_stuffer = nullptr;
    // A fragment file that was not written whole must never be joined into a message.
    file.close();
    if (!file) {
        std::remove(path.GetSafeBufferPtr());
        throw MachineFailure("Could not write a message/partial fragment file.");
    }
    return path;
}

void CPartialContent::Write(const std::string& text) const
{
    std::string stored;
    m_stuffer->Put(text, &stored);
    m_file->write(stored.data(), static_cast<std::streamsize>(stored.size()));
}

void CPartialContent::SaveHeaderLines(std::istream& in, int saveOwn) const
{
    std::string line;
    bool more = static_cast<bool>(std::getline(in, line));
    while (more && !line.empty() && line[0] != '\r') {
        bool write = !IsContinuation(line) && IsOwnField(line) == (saveOwn == 0);
        if (write)
            Write(line + "\n");
        more = CheckContinuationLines(&line, in, write);
    }
}

bool CPartialContent::CheckContinuationLines(std::string* line, std::istream& in, bool write) const
{
    for (;;) {
        if (!std::getline(in, *line))
            return false;
        if (!IsContinuation(*line))
            return true;
        if (write)
            Write(*line + "\n");
    }
}

void CPartialContent::SaveLines(std::istream& in) const
{
    // A missing total counts as 0, so only a fragment numbered 0 would be the last.
    const CContentInfo* info = GetContentInfo();
    bool last = NumberParam(info, CParameter::eNumber) == NumberParam(info, CParameter::eTotal);
    std::string line;
    bool held = false; // an empty line, written only when another line follows it
    while (std::getline(in, line)) {
        bool ended = !in.eof(); // the line had its LF
        if (held)
            Write("\r\n");
        held = !last && ended && line == "\r";
        if (!held)
            Write(ended ? line + "\n" : line);
    }
    if (last) {
        std::string stored;
        m_stuffer->Finish(&stored);
        m_file->write(stored.data(), static_cast<std::streamsize>(stored.size()));
    }
}
