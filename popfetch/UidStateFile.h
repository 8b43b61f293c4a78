#pragma once
// UidStateFile: the unique IDs of one account as stored in "UidList.dat" in the installation's
// "Messages" folder, and what identifies the messages stored under them (MessageIdentity).
//
// The file is text with CR LF lines: three header lines, then one section per account. A
// section starts with the line "*" server " " user and holds one line "d " ID per stored ID, in
// the set's order; it runs to the next line that begins with "*" or to the end of the file.
// The identities of the account's messages follow in a section of their own, which starts with
// "* " server " " user (no account has an empty server name, so no reader takes it for an
// account's section) and holds one line "m " identity " " ID per stored message (MessageIdentity
// ::ToText; an ID may have several). Installations that know only the "d" lines keep that section
// as it is; identities of IDs that are no longer stored are dropped when the file is read.
//
// Load and Save hold the file only for the moment they need it, under a lock on its folder, so
// writers in other libraries or processes never mix their changes. Save re-reads the file and
// replaces only this account's section: every other byte of the file stays as it was. The new
// file is written beside the old one and renamed over it, so a crash leaves the old file or the
// new one, never a part. Both read and write the file a block at a time: the file of a mailbox
// of any size costs no more memory than the set itself. Names and IDs of any length round-trip.

#include "popfetch/MessageIdentity.h"
#include "popfetch/TextFile.h"
#include "popfetch/UidSet.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class UidStateFile {
public:
    // The file in the installation's "Messages" folder.
    UidStateFile();
    // The file "UidList.dat" in messagesFolder.
    explicit UidStateFile(const std::string& messagesFolder);

    // Empties the set and loads the account's section. An account without a section loads no
    // IDs. A missing or empty file is created with its header lines (which also shows early that
    // the folder can be written). False, with the thread's last error set, when server or user
    // is empty or holds a line break (ERROR_INVALID_PARAMETER) or when the file cannot be made or
    // read (the file error).
    [[nodiscard]] bool Load(std::string_view server, std::string_view user);
    // Writes the set as the account's section, only when it was modified: an empty set drops the
    // section; a new account's section goes to the end of the file. False, with the last error
    // set, when the file cannot be read or replaced; the file then stays as it was.
    [[nodiscard]] bool Save();

    UidSet& Set() { return m_set; }
    const UidSet& Set() const { return m_set; }

    using Identities = std::vector<qv::msg::MessageIdentity>;
    // What identifies the messages stored under id (none recorded: empty).
    const Identities& IdentitiesOf(std::string_view id) const;
    // Records identity for id (once) / replaces what is recorded for id. Saved only for IDs of
    // the set.
    void AddIdentity(std::string_view id, const qv::msg::MessageIdentity& identity);
    void SetIdentities(std::string_view id, Identities identities);
    const std::string& Path() const { return m_path; }

    // The three header lines of a new file.
    static constexpr std::string_view kHeader =
        "# Quorvex Unique ID State File\r\n# This is a generated file!  Do not edit.\r\n\r\n";

private:
    [[nodiscard]] bool ReadLocked(qv::files::FolderLock* lock, const std::function<bool(std::string_view line)>& take);

    std::string m_folder;
    std::string m_path;
    UidSet m_set;
    std::map<std::string, Identities, std::less<>> m_identities;
    bool m_identitiesModified = false;
};
