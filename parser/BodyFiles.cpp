#include "parser/BodyFiles.h"

#include "charstring/CharString.h"
#include "mailstore/CMessageFolders.h"
#include "parser/ParserLog.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool MakeFolder(const std::string& folder)
{
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// An extension is a dot and letters or digits; anything else could leave the folder.
bool IsPlainExtension(const char* extension)
{
    if (!extension || !*extension)
        return true;
    if (extension[0] != '.' || std::strlen(extension) > 32)
        return false;
    for (const char* p = extension + 1; *p; ++p) {
        if (!(*p >= 'a' && *p <= 'z') && !(*p >= 'A' && *p <= 'Z') && !(*p >= '0' && *p <= '9'))
            return false;
    }
    return true;
}

} // namespace

CharString MakeBodyFileName(const char* extension)
{
    CMessageFolders folders;
    const std::string& body = folders.GetBodyFolder();
    if (!IsPlainExtension(extension) || !MakeFolder(folders.GetMessagesFolder()) || !MakeFolder(body)) {
        ParserLog(kLogError, "Could not create a temporary file");
        return CharString();
    }
    std::string suffix = extension ? extension : "";
    std::string path = body + "/~DBXXXXXX" + suffix;
    int fd = mkostemps(path.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        ParserLog(kLogError, "Could not create a temporary file");
        return CharString();
    }
    close(fd);
    return CharString(path.c_str());
}
