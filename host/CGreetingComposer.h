#pragma once
// CGreetingComposer: composes the welcome message from greeting.htm and writes it as a message
// file into the "Incoming" folder.
//
// The message is a multipart/mixed message from the From and Subject that greeting.htm names to
// the user of the UserInfo key (HKEY_LOCAL_MACHINE "Software\Zantor\Quorvex\UserInfo", values
// "User" and "Email"). Its one part is greeting.htm itself: as a plain text part, as a text/html
// part, or, when the page shows images, as a multipart/related part that carries each image
// file in base64. The file is written once, complete, through the message-file codec (CR LF
// lines, dot-stuffing, the end line), so the local POP3 server can send it as it is.
//
// The composer is reusable: every Compose starts from a reset. Not thread-safe; one composer per
// thread.

#include "mailstore/CMessageFolders.h"
#include "platform/wintypes.h"

#include <string>

class CGreetingComposer {
public:
    CGreetingComposer();
    virtual ~CGreetingComposer();
    CGreetingComposer(const CGreetingComposer&) = delete;
    CGreetingComposer& operator=(const CGreetingComposer&) = delete;

    // Composes the message of the source file and writes it; the new message file's path (valid
    // until the next Compose or Reset), or null when anything failed (nothing is then left in
    // "Incoming").
    virtual const char* Compose(const char* sourcePath);
    // Why the last Compose failed ("" after a success).
    const std::string& GetFailure() const { return m_failure; }

protected:
    // The whole source file into m_sourceContent; false when it is missing, unreadable or empty.
    virtual bool ReadSource();
    // Opens the UserInfo key for reading (m_userInfoKey; null when it is missing).
    virtual bool OpenUserInfoKey();
    // Forgets every text of the last message.
    virtual void Reset();
    // Called with the complete message text (without the end line) before it is written; a
    // derived composer adds to it. False fails the compose.
    virtual bool CompleteText() { return true; }

    // A REG_SZ value of the UserInfo key; false when the key or the value is missing.
    bool ReadUserInfoString(const char* name, std::string* text) const;

    std::string m_from;
    std::string m_replyTo; // never filled: greeting.htm names no Reply-To
    std::string m_to;
    std::string m_subject;
    std::string m_outerBoundary; // with its leading "--"
    std::string m_headerBlock;
    std::string m_sourcePath;
    std::string m_messageText;
    std::string m_sourceContent;
    std::string m_outputPath;
    int m_isHtml = 0;
    CMessageFolders m_folders;
    HKEY m_userInfoKey = nullptr;
    std::string m_failure; // why the compose failed, for the log

private:
    bool BuildHeaderBlock();
    void AppendBody();
    bool AppendRelatedBody();
    bool AppendImagePart(std::size_t tagStart, const std::string& innerBoundary);
    bool WriteMessageFile();
};
