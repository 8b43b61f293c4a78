// Prints the installation folder and the message folders, one a line, as a program placed
// anywhere finds them.

#include "mailstore/CMessageFolders.h"

#include <cstdio>

int main()
{
    CMessageFolders folders;
    std::printf("%s\n%s\n%s\n%s\n", folders.GetInstallFolder().c_str(), folders.GetMessagesFolder().c_str(),
                folders.GetIncomingFolder().c_str(), folders.GetBodyFolder().c_str());
    return 0;
}
