#pragma once
// The two ways a message file is written.
//
// MessageTextWriter: for writers that compose a message (the welcome message, a reassembled
// message/partial set, the web-mail builders). The text goes through the stuffing codec, so any
// text, with CR LF or LF line breaks, ends up in the stored form with one end line.
//
// RawMessageWriter: for the POP3 fetcher, which stores the bytes that follow the RETR status line
// unchanged (they are already stuffed). The bytes may arrive in pieces of any size; the writer
// stops at the end line, so the file always ends with exactly one, wherever the pieces split
// it, and a message whose end line never came is not kept.
//
// Both create the file in the given folder (normally CMessageFolders::GetIncomingFolder) as
// NewMessageFile does. A file that is not finished is deleted when the writer goes.

#include "popfetch/MessageCodec.h"
#include "popfetch/MessageIdentity.h"
#include "popfetch/NewMessageFile.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::msg {

class MessageTextWriter {
public:
    [[nodiscard]] bool Create(const std::string& folder, FileNameForm form = {}) { return m_file.Create(folder, form); }
    // Appends message text (any piece of it). False with the thread's last error set.
    [[nodiscard]] bool WriteText(std::string_view text);
    // Completes the last line, appends the end line, syncs and closes. False with the last error
    // set; the file is then deleted.
    [[nodiscard]] bool Finish();
    void Discard() { m_file.Discard(); }
    const std::string& Path() const { return m_file.Path(); }

private:
    NewMessageFile m_file;
    DotStuffer m_stuffer;
};

class RawMessageWriter {
public:
    [[nodiscard]] bool Create(const std::string& folder, FileNameForm form = {});
    // Writes the bytes of data that belong to the message: all of them until the end line, which
    // is written and ends the message; bytes after it are not written. *used (when given) is the
    // number of bytes that belonged to the message. False on a failed write, with the thread's
    // last error set.
    [[nodiscard]] bool Write(std::string_view data, std::size_t* used = nullptr);
    // True once the end line has been written.
    bool Complete() const { return m_decoder.Ended(); }
    // Syncs and closes a complete message. A message without its end line (the connection ended
    // in the middle) fails with ERROR_HANDLE_EOF and its file is deleted.
    [[nodiscard]] bool Finish();
    // The same without the sync, for a writer that syncs many files at once later (SyncFile).
    [[nodiscard]] bool Close();
    // The file is now another owner's: the writer no longer deletes it.
    void Release() { m_file.Release(); }
    // The bytes written to the file so far.
    std::size_t Size() const { return m_size; }
    // What identifies the message written (the bytes that belonged to it so far), with the size
    // LIST gave for it (0: none).
    MessageIdentity Identity(std::uint64_t listedSize) const { return m_digest.Result(listedSize); }
    void Discard() { m_file.Discard(); }
    const std::string& Path() const { return m_file.Path(); }

private:
    NewMessageFile m_file;
    DotDecoder m_decoder;
    WireDigest m_digest;
    // The checks of Finish and Close; false (the file deleted) for an incomplete message.
    bool CompleteOrDiscard();

    std::string m_start;    // the first bytes, while they may still be a bare end line
    bool m_started = false; // m_start has gone to the file
    std::size_t m_size = 0;
};

} // namespace qv::msg
