#include "mailstore/CMessageFolders.h"

void CMessageFolders::Build()
{
    if (!m_messages.empty())
        return;
    m_messages = JoinPath(GetInstallFolder(), "Messages");
    m_incoming = JoinPath(m_messages, "Incoming");
    m_body = JoinPath(m_messages, "Body");
}

const std::string& CMessageFolders::GetMessagesFolder()
{
    Build();
    return m_messages;
}

const std::string& CMessageFolders::GetIncomingFolder()
{
    Build();
    return m_incoming;
}

const std::string& CMessageFolders::GetBodyFolder()
{
    Build();
    return m_body;
}
