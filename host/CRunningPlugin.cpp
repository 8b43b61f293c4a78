#include "host/CRunningPlugin.h"

CRunningPlugin::~CRunningPlugin()
{
    Clear();
}

void CRunningPlugin::Set(IPullEngine* plugin)
{
    if (plugin)
        plugin->AddRef();
    IPullEngine* previous = nullptr;
    {
        std::lock_guard lock(m_lock);
        previous = m_plugin;
        m_plugin = plugin;
    }
    // Released outside the lock: the last release may run the plug-in's own clean-up.
    if (previous)
        previous->Release();
}

bool CRunningPlugin::IsSet()
{
    std::lock_guard lock(m_lock);
    return m_plugin != nullptr;
}

template <typename Call>
void CRunningPlugin::WithPlugin(Call call)
{
    std::lock_guard lock(m_lock);
    if (m_plugin)
        call(m_plugin);
}

void CRunningPlugin::Cancel()
{
    WithPlugin([](IPullEngine* plugin) { plugin->CancelOperation(); });
}

void CRunningPlugin::Suspend()
{
    WithPlugin([](IPullEngine* plugin) { plugin->Suspend(); });
}

void CRunningPlugin::Resume()
{
    WithPlugin([](IPullEngine* plugin) { plugin->Resume(); });
}
