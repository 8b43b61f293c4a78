#include "localpop/MaildropList.h"

#include "localpop/UniqueIdText.h"

#include <algorithm>

namespace qv::popdepot {

std::string MaildropList::Path(std::size_t i) const
{
    std::string path = m_folders[m_nodes[i].folder];
    path.append(Name(i));
    return path;
}

std::string MaildropList::UniqueId(std::size_t i) const
{
    return MakeUniqueId(Name(i), m_nodes[i].messageId);
}

MaildropEntry MaildropList::Entry(std::size_t i) const
{
    return {m_nodes[i].messageId, m_userId, Path(i), m_nodes[i].size, m_nodes[i].wholeFile};
}

std::size_t MaildropList::Find(long messageId) const
{
    auto at = std::lower_bound(m_nodes.begin(), m_nodes.end(), messageId,
                               [](const Node& node, long id) { return node.messageId < id; });
    return at != m_nodes.end() && at->messageId == messageId ? static_cast<std::size_t>(at - m_nodes.begin()) : npos;
}

void MaildropListBuilder::Add(const MaildropEntry& message)
{
    const std::string_view path = message.path;
    const std::size_t slash = path.rfind('/');
    const std::size_t folder = slash == std::string_view::npos ? 0 : slash + 1;
    Add({message.messageId, message.size, message.wholeFile, 0, 0}, path.substr(0, folder), path.substr(folder));
}

void MaildropListBuilder::Add(const MaildropList& list, std::size_t i)
{
    Add(list.m_nodes[i], list.m_folders[list.m_nodes[i].folder], list.Name(i));
}

void MaildropListBuilder::Add(MaildropList::Node node, std::string_view folder, std::string_view name)
{
    std::vector<std::string>& folders = m_list.m_folders;
    // The files of a maildrop lie in one folder or a few: the last one found is the likely one.
    if (m_lastFolder >= folders.size() || folders[m_lastFolder] != folder) {
        auto known = std::find(folders.begin(), folders.end(), folder);
        if (known == folders.end())
            known = folders.insert(known, std::string(folder));
        m_lastFolder = static_cast<std::size_t>(known - folders.begin());
    }
    node.folder = static_cast<std::uint32_t>(m_lastFolder);
    node.name = static_cast<std::uint32_t>(m_list.m_names.size());
    m_list.m_names.append(name).push_back('\0');
    m_list.m_nodes.push_back(node);
    m_list.m_sizeSum += node.size;
}

} // namespace qv::popdepot
