#pragma once
// AttachmentInfo: one attachment of a message page: its content type, content disposition and
// source (its link, relative to the message page). An attachment is textual when its type
// begins, without case, with "text/", "message/" or "multipart/"; it is then written as it came,
// else in base64.

#include "webmail/BufferString.h"

class AttachmentInfo {
public:
    void SetContentType(const char* type);
    void SetDisposition(const char* disposition) { m_disposition.AssignText(disposition); }
    void SetSource(const char* source) { m_source.AssignText(source); }

    const BufferString& ContentType() const { return m_type; }
    const BufferString& Disposition() const { return m_disposition; }
    const BufferString& Source() const { return m_source; }
    bool IsTextual() const { return m_textual; }

    // The part's header lines ("Content-Type: ", "Content-Disposition: " when their texts are
    // not empty, "Content-Transfer-Encoding: base64" unless textual), each ended by CR LF, and
    // the empty line after them. FALSE when no line can be made.
    BOOL BuildPartHeaders(BufferString& out) const;

private:
    BufferString m_type;
    BufferString m_disposition;
    BufferString m_source;
    bool m_textual = false;
};
