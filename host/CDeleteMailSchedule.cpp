// The DeleteEmail schedule and the deletion of delivered messages.

#include "host/CDeleteMailSchedule.h"

#include "host/FileAge.h"
#include "host/HostLog.h"
#include "host/HostStrings.h"
#include "interfaces/IUtility.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEMailContentIDIterator.h"
#include "mailstore/CDBEMailMsgIDIterator.h"
#include "mailstore/CDBFldIDIterator.h"
#include "mailstore/CEMailContent.h"
#include "mailstore/CEMailMessage.h"
#include "platform/sync/Sync.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

using qv::host::HostLog;
using qv::host::LoadHostString;

namespace {

const CSchedule::Defaults kDeleteDefaults{0, 0, 23, 59, 17, 0x7F, 0};
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr long kUserID = 1;

// Deletes a file; a file that is already gone counts as deleted.
bool RemoveFile(const std::string& path)
{
    return path.empty() || unlink(path.c_str()) == 0 || errno == ENOENT;
}

} // namespace

CDeleteMailSchedule::CDeleteMailSchedule(IUtility* utility, Clock clock)
    : CSchedule("DeleteEmail", kDeleteDefaults, std::move(clock)), m_utility(utility)
{
    LoadAll();
    SetSuspend(0); // deletion is never suspended
    m_stopDeleting = 0;
    StartPolling();
}

CDeleteMailSchedule::~CDeleteMailSchedule()
{
    Stop(INFINITE);
    Save();
}

void CDeleteMailSchedule::LoadExtra(HKEY key)
{
    DWORD delay = 0;
    if (ReadDword(key, "DeleteDelay", &delay) && delay <= static_cast<DWORD>(kMaxDeleteDelay))
        m_deleteDelay = static_cast<int>(delay);
}

void CDeleteMailSchedule::SaveExtra(HKEY key)
{
    WriteDword(key, "DeleteDelay", static_cast<DWORD>(m_deleteDelay.load()));
}

void CDeleteMailSchedule::Run()
{
    m_stopDeleting = 0;
    DeleteOldMessages();
    m_stopDeleting = 0;
}

void CDeleteMailSchedule::DeleteOldMessages()
{
    CDBConnection connection;
    // The IDs first: rows are deleted on the same connection while the run goes on.
    std::vector<long> ids;
    {
        CDBEMailMsgIDIterator delivered(&connection, kUserID, 0, eStateRetired);
        long id = 0;
        while (delivered.Next(id))
            ids.push_back(id);
    }
    for (long id : ids) {
        if (StopRequested())
            return;
        Sleep(m_pauseMs);
        if (StopRequested())
            return;
        ExamineMessage(&connection, id);
    }
}

void CDeleteMailSchedule::ExamineMessage(CDBConnection* connection, long id)
{
    CEMailMessage message(id, kUserID);
    const std::string path = message.DBGetDataCStr(connection);
    HostLog(m_utility, 1, LoadHostString(qv::host::kStrDeleteExamining).c_str(), static_cast<int>(id));
    std::int64_t created = 0;
    switch (qv::host::FileCreationTime(path, &created)) {
    case qv::host::FileTimeResult::Missing:
        HostLog(m_utility, 1, "%s", LoadHostString(qv::host::kStrDeleteFileMissing).c_str());
        DeleteMessage(connection, &message);
        return;
    case qv::host::FileTimeResult::Unreadable:
        HostLog(m_utility, 3, "DeleteOldMessages: cannot examine the file of message %ld (%s), keeping it\n",
                id, std::strerror(errno));
        return;
    case qv::host::FileTimeResult::Found:
        break;
    }
    const std::int64_t expiry = created + static_cast<std::int64_t>(m_deleteDelay) * kSecondsPerDay;
    if (expiry >= Now()) {
        HostLog(m_utility, 1, "%s", LoadHostString(qv::host::kStrDeleteNotExpired).c_str());
        return;
    }
    HostLog(m_utility, 1, "%s", LoadHostString(qv::host::kStrDeleteExpired).c_str());
    if (!RemoveFile(path)) {
        // Its rows stay, so the next run tries again instead of leaving the file behind unnamed.
        HostLog(m_utility, 3, "DeleteOldMessages: cannot delete %s (%s)\n", path.c_str(),
                std::strerror(errno));
        return;
    }
    DeleteMessage(connection, &message);
}

int CDeleteMailSchedule::DeleteMessage(CDBConnection* connection, CMsg* message)
{
    const long messageID = message->GetID();
    std::vector<long> headers;
    {
        long headerID = 0;
        CDBFldIDIterator walk(connection, 1, eDBCLong, &headerID, sizeof headerID, "EMailHeader", "ID", "msgID",
                              messageID);
        while (walk.Next())
            headers.push_back(headerID);
    }
    bool partsGone = true;
    for (long headerID : headers) {
        std::vector<long> parts;
        {
            CDBEMailContentIDIterator walk(connection, headerID);
            long partID = 0;
            while (walk.Next(partID))
                parts.push_back(partID);
        }
        for (long partID : parts) {
            HostLog(m_utility, 1, "DeleteMessage: deleting message %d, header: %d part %d\n",
                    static_cast<int>(messageID), static_cast<int>(headerID), static_cast<int>(partID));
            CEMailContent part(headerID, partID);
            if (part.DBGet(connection) && !RemoveFile(part.GetDataCStr())) {
                HostLog(m_utility, 3, "DeleteMessage: cannot delete %s (%s)\n", part.GetDataCStr(),
                        std::strerror(errno));
                partsGone = false;
            }
        }
    }
    if (!partsGone) {
        // The rows name the files that are left: they stay, so that the next run (which finds
        // the message file gone) tries again, as for the message file itself.
        HostLog(m_utility, 3, "DeleteMessage: keeping the rows of message %d until its part files are gone\n",
                static_cast<int>(messageID));
        return 0;
    }
    return message->DBDelete(connection);
}
