#include "parser/BodyFiles.h"

#include "charstring/CharString.h"
#include "mailstore/CMessageFolders.h"
#include "parser/MimeTypesTable.h"
#include "parser/ParserFailure.h"
#include "parser/ParserLog.h"
#include "parser/ParserText.h"
#include "parser/PartFileTypes.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool MakeFolder(const std::string& folder)
{
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

CharString MakeBodyFileName(const char* extension)
{
    CMessageFolders folders;
    const std::string& body = folders.GetBodyFolder();
    if (!MakeFolder(folders.GetMessagesFolder()) || !MakeFolder(body)) {
        ParserLog(kLogError, "Could not create a temporary file");
        return CharString();
    }
    // Anything but a dot and a plain extension could leave the folder: the name then has none.
    std::string suffix = extension && extension[0] == '.' && IsPlainExtension(extension + 1) ? extension : "";
    std::string path = body + "/~DBXXXXXX" + suffix;
    int fd = mkostemps(path.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        ParserLog(kLogError, "Could not create a temporary file");
        return CharString();
    }
    close(fd);
    return CharString(path.c_str());
}

std::string MakePartBodyFile(const CContentInfo* info)
{
    CharString extension = ExtensionForType(info);
    CharString name = MakeBodyFileName(std::string(TextOf(&extension)).c_str());
    if (name.IsNull())
        throw MachineFailure("Could not create a temporary file"); // logged by MakeBodyFileName
    return std::string(TextOf(&name));
}
