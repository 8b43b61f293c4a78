#include "popfetch/PopConnectionTest.h"

#include "mailstore/CNamedLogFile.h"

#include <algorithm>

PopConnectionTest::PopConnectionTest(const PopSessionOptions& options, CNamedLogFile& log)
    : m_session(options, m_neverCancelled, nullptr, log)
{
}

void PopConnectionTest::Run(ConnectionTest* info)
{
    info->result = 0;
    info->stage = TestStageNotConnected;
    info->reason[0] = '\0';
    if (!info->server || !*info->server || !m_session.Open(info->server))
        return;
    // A server that cannot be made secure counts as not reached; the password stays here.
    if (!m_session.MakeSecure(info->user)) {
        const std::string& why = m_session.SecurityFailure();
        const std::size_t length = std::min(why.size(), sizeof info->reason - 1);
        why.copy(info->reason, length);
        info->reason[length] = '\0';
        return;
    }
    info->stage = TestStageConnected;
    if (!info->user || !m_session.SendUser(info->user))
        return;
    info->stage = TestStageUserAccepted;
    if (!info->password || !m_session.SendPass(info->password))
        return;
    info->stage = TestStageLoggedOn;
    long count = 0;
    if (!m_session.SendStat(&count))
        return;
    info->stage = TestStageDone;
    if (m_session.SendQuit())
        info->result = 1;
}
