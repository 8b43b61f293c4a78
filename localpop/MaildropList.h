#pragma once
// MaildropList: the ready messages of the maildrop at one moment, in ascending order of message
// ID: what LIST, STAT, UIDL, RETR and TOP need of each, and what QUIT hands back.
//
// A list never changes once it is made. The maildrop cache makes a new one for every change
// (a reload that finds messages come or gone, a QUIT that deletes), and every connection that
// logs on shares the list of that moment instead of copying it: the messages are held once,
// however many connections are logged on, and a list lives as long as a connection uses it.
//
// What it keeps of a message: its row ID, its size, the size of its file when RETR sends all
// of it, and where the name of its file begins (32 bytes), and the name itself; each folder of
// the files once. The unique ID is made from the name when it is asked for.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::popdepot {

// One ready message with copies of its own of everything the maildrop knows of it: what a list
// is made of, and what the deleted list and its journal keep once a QUIT has deleted it.
struct MaildropEntry {
    long messageId = 0;     // the Message row's ID
    long userId = 0;
    std::string path;       // the message file
    long long size = 0;     // what RETR sends of it, as LIST gives it (MessageOctets)
    long long wholeFile = 0; // the file's size when RETR sends all of it (MessageOctets), else 0
};

class MaildropList {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // An empty list of user 0.
    MaildropList() = default;

    std::size_t Count() const { return m_nodes.size(); }
    long UserId() const { return m_userId; }
    // The sum of the sizes of every message.
    long long SizeSum() const { return m_sizeSum; }
    // Of message i (from 0, below Count()).
    long MessageId(std::size_t i) const { return m_nodes[i].messageId; }
    long long Size(std::size_t i) const { return m_nodes[i].size; }
    long long WholeFile(std::size_t i) const { return m_nodes[i].wholeFile; }
    std::string Path(std::size_t i) const;
    std::string UniqueId(std::size_t i) const;
    MaildropEntry Entry(std::size_t i) const;
    // Where the message with this row ID is; npos when the list does not hold it.
    std::size_t Find(long messageId) const;

    // Makes a list (MaildropListBuilder).
    using Builder = class MaildropListBuilder;

private:
    friend class MaildropListBuilder;
    struct Node {
        long messageId;
        long long size;
        long long wholeFile;
        std::uint32_t folder; // in m_folders
        std::uint32_t name;   // offset of the file's name in m_names (which ends it with a NUL)
    };
    std::string_view Name(std::size_t i) const { return m_names.data() + m_nodes[i].name; }

    long m_userId = 0;
    long long m_sizeSum = 0;
    std::vector<Node> m_nodes;
    std::vector<std::string> m_folders; // each with its last "/"
    std::string m_names;
};

// Makes a list of the user's messages, added in ascending order of message ID.
class MaildropListBuilder {
public:
    explicit MaildropListBuilder(long userId) { m_list.m_userId = userId; }
    void Reserve(std::size_t messages) { m_list.m_nodes.reserve(messages); }
    void Add(const MaildropEntry& message);
    // Message i of another list.
    void Add(const MaildropList& list, std::size_t i);
    MaildropList Take() { return std::move(m_list); }

private:
    // Of node: all but the folder and the name. folder: up to and with the last "/" of the path;
    // name: the rest.
    void Add(MaildropList::Node node, std::string_view folder, std::string_view name);

    MaildropList m_list;
    std::size_t m_lastFolder = 0;
};

} // namespace qv::popdepot
