#include "popfetch/PopConnectionTest.h"

#include "mailstore/CNamedLogFile.h"

PopConnectionTest::PopConnectionTest(const PopSessionOptions& options, CNamedLogFile& log)
    : m_session(options, m_neverCancelled, nullptr, log)
{
}

void PopConnectionTest::Run(ConnectionTest* info)
{
    info->result = 0;
    info->stage = TestStageNotConnected;
    if (!info->server || !*info->server || !m_session.Open(info->server))
        return;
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
