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

BOOL CreateGreetingMessageFrom(const std::string& sourcePath, CDBConnection* connection)
{
    std::unique_ptr<CGreetingMessage> message(new (std::nothrow) CGreetingMessage);
    if (!message || sourcePath.empty())
        return FALSE;
    const char* path = message->Compose(sourcePath.c_str());
    if (!path)
        return FALSE;
    CMsg row;
    if (!row.DBCreate(kGreetingUser, eTypeFetched, path, 0, eStateProcessed, connection)) {
        std::remove(path); // no row: the file would be served by nobody
        return FALSE;
    }
    return TRUE;
}

BOOL CreateGreetingMessage(CDBConnection* connection)
{
    return CreateGreetingMessageFrom(DefaultGreetingPath(), connection);
}

} // namespace qv::greeting
