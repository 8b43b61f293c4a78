#pragma once
// OspreyMessagePage: a message as the Hotmail service shows it, read into the message-file
// builder: the addressing table (the first table with "From: "; one header line per row), the
// navigation bar (the next table), the message text between the navigation bar and either the
// first attachment table or the last form named "move", and the attachment tables after the
// text (each holds "Attachment: " with the file name and size, "Download without Scan" and
// "Scan with McAfee").
//
// The message text is mail: anyone can put tables and links into it. An attachment link that
// leads off the message page's site (another host or port, or a scheme other than http and
// https) is therefore never fetched, and neither is the address that an attachment frame page
// names: the service serves its attachments itself, so such a link is left out of the file
// with a warning.

#include "webmail/MessageFileBuilder.h"
#include "webmail/osprey/OspreyAttachment.h"

#include <string>
#include <string_view>
#include <vector>

class HtmlTableElement;

class OspreyMessagePage : public MessageFileBuilder {
public:
    // The page's text (the document's) and the URL it came from (links are resolved against it).
    BOOL LoadFrom(const BufferString& text, const Url& pageUrl);

    // Reads the header text, the body text and the attachment list. FALSE, with a log line
    // (level 4), when the page is not a message page.
    BOOL Parse();
    int AttachmentCount() override { return static_cast<int>(m_attachments.size()); }
    BOOL HasContent() override { return !HeaderText().IsEmpty(); }
    // Fetches attachment i and writes it as a part of the message. FALSE for an index outside
    // the list; every other failure closes and deletes the message file, is logged and thrown
    // as an OspreyAttachmentError.
    BOOL WriteAttachment(int i, WebClient& client, const Url& pageUrl);
    // WriteAttachment with a thrown failure answered as FALSE.
    BOOL DownloadAttachment(int index, WebClient& client, const Url& pageUrl) override;

    // The address of the link that deletes the message on the service: the first link with
    // ">Delete<" in the first table with ">Delete<"; FALSE without one.
    BOOL FindDeleteLink(std::string& href);

    const Url& PageUrl() const { return m_pageUrl; }
    const std::vector<OspreyAttachment>& Attachments() const { return m_attachments; }

    // The parts of Parse.
    static bool IsAttachmentTable(std::string_view tableText);
    // The attachment of an attachment table; FALSE when it has no name or no download link.
    static BOOL ReadAttachment(const HtmlTableElement& table, OspreyAttachment& attachment);
    // The name after "Attachment: " up to the next "<", without the size in parentheses.
    static std::string AttachmentName(std::string_view tableText);
    // The part headers of an attachment downloaded with contentType from downloadUrl.
    static void BuildPartHeaders(OspreyAttachment& attachment, std::string_view contentType,
                                 std::string_view downloadUrl);

private:
    int FindAddressingTable() const;
    BOOL ReadHeaderRows(const HtmlTableElement& table);
    BOOL ReadBody(int addressing, int* firstAttachment);
    // The first table element that begins at or after offset; -1 without one.
    int TableFrom(int offset) const;
    // The element's end offset (-1 for a bad index).
    int ElementEnd(int i) const;
    // Fetches the attachment's file into download (through the frame page when the service
    // answers with one); throws on failure. FALSE when the link leads off the site.
    BOOL FetchAttachment(OspreyAttachment& entry, WebClient& client, const Url& pageUrl, HttpPage& download);
    void WritePart(OspreyAttachment& entry, const HttpPage& download);
    [[noreturn]] void Throw(const char* text);

    Url m_pageUrl;
    std::vector<OspreyAttachment> m_attachments;
};
