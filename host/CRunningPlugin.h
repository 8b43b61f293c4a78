#pragma once
// CRunningPlugin: the fetch plug-in that pulls an account right now, as the UI thread reaches
// it to cancel, suspend or resume while the transaction thread uses and then releases it.
//
// The slot holds its own reference while a plug-in is set, and every call on the plug-in runs
// under the slot's lock. So once Clear (or Set with another plug-in) has returned, no cancel is
// running on the old plug-in and none will start: the transaction thread may then shut it down
// and release it. The plug-in's CancelOperation must not wait for the thread that clears the
// slot (it only stops the running step, which is what the interface asks of it).

#include "interfaces/IPullEngine.h"

#include <mutex>

class CRunningPlugin {
public:
    CRunningPlugin() = default;
    // Releases a plug-in that is still set.
    ~CRunningPlugin();
    CRunningPlugin(const CRunningPlugin&) = delete;
    CRunningPlugin& operator=(const CRunningPlugin&) = delete;

    // Makes plugin the running one (adding a reference) and releases the one set before.
    void Set(IPullEngine* plugin);
    void Clear() { Set(nullptr); }
    bool IsSet();

    // CancelOperation / Suspend / Resume on the running plug-in, if one is set.
    void Cancel();
    void Suspend();
    void Resume();

private:
    template <typename Call>
    void WithPlugin(Call call);

    std::mutex m_lock;
    IPullEngine* m_plugin = nullptr; // one reference held while set
};
