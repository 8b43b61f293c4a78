#include "platform/inet/InetHandle.h"

#include <unordered_map>

namespace qv::inet {

namespace {

std::mutex g_defaultsMutex;
Timeouts g_defaults;

DWORD* TimeoutField(Timeouts& t, DWORD option)
{
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: return &t.connectMs;
    case INTERNET_OPTION_SEND_TIMEOUT:
    case INTERNET_OPTION_DATA_SEND_TIMEOUT: return &t.sendMs;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT: return &t.receiveMs;
    default: return nullptr;
    }
}

struct Table {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<InetHandle>> entries;
    std::uintptr_t next = 0x1000;
};

Table& TheTable()
{
    static Table table;
    return table;
}

} // namespace

InetHandle::InetHandle(HandleKind kind, std::shared_ptr<InetHandle> parent)
    : m_kind(kind), m_parent(std::move(parent)),
      m_timeouts(m_parent ? m_parent->GetTimeouts() : DefaultTimeouts())
{
}

bool InetHandle::Cancelled() const
{
    return m_closed.load() || (m_parent && m_parent->Cancelled());
}

void InetHandle::Close()
{
    m_closed.store(true);
    CancelTree();
}

void InetHandle::CancelTree()
{
    OnCancel();
    std::vector<std::shared_ptr<InetHandle>> children;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& weak : m_children) {
            if (auto child = weak.lock())
                children.push_back(std::move(child));
        }
    }
    for (const auto& child : children)
        child->CancelTree();
}

void InetHandle::AddChild(const std::shared_ptr<InetHandle>& child)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_children, [](const std::weak_ptr<InetHandle>& w) { return w.expired(); });
    m_children.push_back(child);
}

Timeouts InetHandle::GetTimeouts() const
{
    std::lock_guard lock(m_mutex);
    return m_timeouts;
}

bool InetHandle::SetTimeout(DWORD option, DWORD ms)
{
    std::lock_guard lock(m_mutex);
    DWORD* field = TimeoutField(m_timeouts, option);
    if (!field)
        return false;
    *field = ms;
    return true;
}

bool InetHandle::GetTimeoutOption(const Timeouts& t, DWORD option, DWORD* ms)
{
    Timeouts copy = t;
    DWORD* field = TimeoutField(copy, option);
    if (!field)
        return false;
    *ms = *field;
    return true;
}

Timeouts InetHandle::DefaultTimeouts()
{
    std::lock_guard lock(g_defaultsMutex);
    return g_defaults;
}

bool InetHandle::SetDefaultTimeout(DWORD option, DWORD ms)
{
    std::lock_guard lock(g_defaultsMutex);
    DWORD* field = TimeoutField(g_defaults, option);
    if (!field)
        return false;
    *field = ms;
    return true;
}

HINTERNET HandleTable::Add(std::shared_ptr<InetHandle> object)
{
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    std::uintptr_t id = t.next;
    t.next += 4;
    t.entries.emplace(id, std::move(object));
    return reinterpret_cast<HINTERNET>(id);
}

std::shared_ptr<InetHandle> HandleTable::Find(HINTERNET handle)
{
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == t.entries.end() ? nullptr : it->second;
}

std::shared_ptr<InetHandle> HandleTable::Remove(HINTERNET handle)
{
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == t.entries.end())
        return nullptr;
    std::shared_ptr<InetHandle> object = std::move(it->second);
    t.entries.erase(it);
    return object;
}

} // namespace qv::inet
