#pragma once
// CMessageFolders: the installation's message folders. "Messages" lies in the installation
// folder; "Incoming" (the message files) and "Body" (the decoded part files) lie in "Messages".
// Only the paths are built here: whoever writes a file there creates the folders it lacks.

#include "mailstore/CInstallFolder.h"

class CMessageFolders : public CInstallFolder {
public:
    // Each reference stays valid while the object lives.
    const std::string& GetMessagesFolder();
    const std::string& GetIncomingFolder();
    const std::string& GetBodyFolder();

private:
    void Build();

    std::string m_messages;
    std::string m_incoming;
    std::string m_body;
};
