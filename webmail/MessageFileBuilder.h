#pragma once
// MessageFileBuilder: turns a message shown as a web page into a message file (the stored form
// of popfetch/MessageCodec.h), so that the rest of the system treats it like a message fetched
// by POP3: the header block (the page's header lines, normalised, with MIME-Version and a
// multipart/mixed Content-Type), one text/html part with the page's message text, one part per
// attachment (base64 unless textual), the closing boundary and the end line.
//
// Each service's message-page class derives from it, fills the header text, the body text and
// its attachments, and writes the message stage by stage:
//   WriteHeaderBlock, WriteHtmlPart, for each attachment (ReopenFile, WriteBoundary, the part
//   headers, the data, CR LF, CloseFile), FinishMessage, then FilePath to store it.
//
// The file is "~DB<count>.txt" in the "Incoming" folder, created under a name no other file
// has, mode 0600. It stays open (this object's alone) from WriteHeaderBlock until FinishMessage
// or its deletion; a stage writes only between ReopenFile and CloseFile. Every stage that fails
// deletes the file, and so does the destruction of a builder whose message was not finished:
// a half-written message never stays in "Incoming".
//
// The text goes through the message-file codec: a line of the page that begins with "." is
// stuffed and lone LFs become CR LF, so the stored message reads back exactly as written.

#include "mailstore/CMessageFolders.h"
#include "popfetch/MessageCodec.h"
#include "popfetch/NewMessageFile.h"
#include "webmail/HtmlDocument.h"
#include "webmail/WebClient.h"

#include <optional>

class MessageFileBuilder : public HtmlDocument {
public:
    MessageFileBuilder();
    ~MessageFileBuilder() override;

    virtual int AttachmentCount() = 0;
    // TRUE when the page gave both a header text and a body text.
    virtual BOOL HasContent() = 0;
    // Creates the file and writes the header block (after RebuildAddressLine for "To: ", "CC: "
    // and "From: ", and WriteHeaders).
    virtual BOOL WriteHeaderBlock();
    // The boundary, "Content-Type: text/html", the empty line, "<html>", the body, "</html>".
    virtual BOOL WriteHtmlPart();
    // Fetches attachment index from the service and writes it as a part of the message.
    virtual BOOL DownloadAttachment(int index, WebClient& client, const Url& page) = 0;
    // The message file's path ("" without one).
    virtual const char* FilePath() { return m_path.c_str(); }

    BOOL CreateFile();
    // Resumes writing the message (FALSE, and the file deleted, when there is none).
    BOOL ReopenFile();
    void CloseFile() { m_writing = false; }
    // Deletes the file and forgets its path.
    void DeleteFile();

    // Writes n bytes of text (n = -1: up to its NUL; 0 writes nothing). FALSE outside a stage or
    // without a text.
    BOOL WriteText(const char* text, int n);
    BOOL WriteView(std::string_view text) { return WriteText(text.data(), static_cast<int>(text.size())); }
    // The boundary text and CR LF; the boundary text and "--". FALSE without a boundary.
    BOOL WriteBoundary();
    BOOL WriteClosingBoundary();
    // RFC 2045 base64 in lines of 76 characters, each ended by CR LF.
    BOOL WriteBase64(const BYTE* data, int n);
    // The closing boundary, CR LF, the empty line and the end line ".".
    BOOL FinishMessage();

    // The first occurrence of part in text without regard to case, or null.
    static const char* FindNoCase(const char* text, const char* part);

    // Header text work (public for the message pages and their tests).
    // Makes the address lines of field that a page broke over several lines into folded lines.
    BOOL RebuildAddressLine(const char* field);
    // Unfolds the header text, keeps MIME-Version, keeps a multipart/mixed Content-Type with a
    // boundary (taking that boundary) and drops every other Content-Type, adds what is missing
    // (MIME-Version 1.0, a multipart/mixed line with a new boundary) and the empty line.
    BOOL WriteHeaders();

    BufferString& HeaderText() { return m_header; }
    BufferString& BodyText() { return m_body; }
    // CR LF "--" and the boundary value ("" before WriteHeaders).
    const BufferString& Boundary() const { return m_boundary; }

protected:
    CMessageFolders m_folders;

private:
    BOOL Fail();
    void SetBoundary(std::string_view value);

    qv::msg::NewMessageFile m_file;
    qv::msg::DotStuffer m_stuffer;
    std::string m_path;
    bool m_writing = false;
    BufferString m_boundary;
    BufferString m_body;
    BufferString m_header;
};
