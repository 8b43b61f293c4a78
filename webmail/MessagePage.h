#pragma once
// MessagePage: a message as the Yahoo and Plover services show it: a header table after the
// comment "<!-- HEADER -->", the message text after that table, one table per attachment (its
// first row links to the attachment, a table nested in it holds its MIME description), and the
// attachment form after the text. The page is read into the texts of the message-file builder;
// the attachments are downloaded into the message file.
//
// The message text is mail: anyone can put tables and links into it. An attachment link that
// leads off the message page's site (another host or port, or a scheme other than http and
// https) is therefore never fetched: the service serves its attachments itself, so such a link
// is no attachment of the message, and it is left out of the file with a warning.

#include "webmail/AttachmentList.h"
#include "webmail/HtmlElements.h"
#include "webmail/MessageFileBuilder.h"

class MessagePage : public MessageFileBuilder {
public:
    // Reads a message page: ClearParts, load the page (its html element), ReadHeaderTable.
    BOOL LoadFrom(const char* text);
    BOOL LoadFrom(const BufferString& text);

    int AttachmentCount() override { return m_attachments.Count(); }
    BOOL HasContent() override { return !HeaderText().IsEmpty() && !BodyText().IsEmpty(); }
    // Fetches attachment index (its source resolved against pageUrl) and writes it as a part.
    // FALSE for an index outside the list; any other failure deletes the message file and
    // answers FALSE with FailureText() telling what failed.
    BOOL DownloadAttachment(int index, WebClient& client, const Url& pageUrl) override;
    // The header table, the attachments after it and the body. FALSE (no content) without the
    // header comment and a table after it, or when an attachment table is refused.
    virtual BOOL ReadHeaderTable();

    // The text of the last DownloadAttachment failure after the index check, null otherwise.
    const char* FailureText() const { return m_failure; }
    // Empties the header text, the body text and the attachment list.
    void ClearParts();
    const AttachmentList& Attachments() const { return m_attachments; }

    // The action and the body of the page's first form named "frmShowLtr" (the service's delete
    // form): every hidden input as name=value and the first submit input, encoded. FALSE when the
    // page has no such form.
    BOOL FindDeleteForm(BufferString& action, BufferString& body);

    // The parts of ReadHeaderTable.
    void ReadHeaderLines(const HtmlTableElement& table);
    static bool IsAttachmentTable(const HtmlTableElement& table);
    BOOL AddAttachment(const HtmlTableElement& table);
    BOOL ReadBody(int offset);
    // The text before the last occurrence of marker, cut at its last "<"; FALSE when text does
    // not hold the marker.
    static BOOL TextBeforeLast(BufferString& out, std::string_view text, std::string_view marker);
    // Copies text to the body without CR, every LF written as CR LF.
    void AppendBody(std::string_view text);

private:
    BOOL FailDownload(const char* text);
    BOOL WriteAttachment(const AttachmentInfo& attachment, const HttpPage& download);

    AttachmentList m_attachments;
    const char* m_failure = nullptr;
};
