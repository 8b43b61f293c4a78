#include "host/CreateGreetingMessage.h"

#include "host/CGreetingMessage.h"
#include "mailstore/CInstallFolder.h"
#include "mailstore/CMsg.h"

#include <cstdio>
#include <memory>
#include <new>

namespace qv::greeting {

namespace {

constexpr long kGreetingUser = 1;

} // namespace

std::string DefaultGreetingPath()
{
    std::string folder = CInstallFolder::ProgramFolder();
    return folder.empty() ? std::string() : CInstallFolder::JoinPath(folder, "greeting.htm");
}

BOOL CreateGreetingMessageFrom(const std::string& sourcePath, CDBConnection* connection, std::string* why)
{
    std::string failure;
    std::unique_ptr<CGreetingMessage> message(new (std::nothrow) CGreetingMessage);
    const char* path = nullptr;
    if (!message)
        failure = "out of memory";
    else if (sourcePath.empty())
        failure = "the folder of the program is not known";
    else if (!(path = message->Compose(sourcePath.c_str())))
        failure = message->GetFailure();
    if (path) {
        CMsg row;
        if (row.DBCreate(kGreetingUser, eTypeFetched, path, 0, eStateProcessed, connection))
            return TRUE;
        std::remove(path); // no row: the file would be served by nobody
        failure = "its row could not be stored in the mail store";
    }
    if (why)
        *why = failure;
    return FALSE;
}

BOOL CreateGreetingMessage(CDBConnection* connection, std::string* why)
{
    return CreateGreetingMessageFrom(DefaultGreetingPath(), connection, why);
}

} // namespace qv::greeting
