// The local POP3 server benchmark's driver: the PopDepot component, created through COM as the
// host creates it, serving the ready messages of an installation until SIGTERM or SIGINT.
//
// The installation (its registry store in QUORVEX_REGISTRY, its data source in ODBCINI) must be
// set up and PopDepot registered (scripts/install-quorvex.sh). The host's service object is a
// small one of this program: user 1, the count of ready messages read from the mail store, the
// host's log writer for IUtility::Log.

#include "interfaces/IComponent.h"
#include "interfaces/tests/NullUtility.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/CLogFile.h"
#include "mailstore/CMsg.h"
#include "platform/com/Com.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#include <pthread.h>

namespace {

// The host's service object as the server uses it; everything else answers "nothing done".
class BenchHost final : public qv::test::NullUtility {
public:
    HRESULT Log(int level, const char* source, const char* text) override
    {
        m_log.Write(level, source, text);
        return S_OK;
    }
    HRESULT SetStatus(const char* text) override
    {
        std::fprintf(stderr, "status: %s\n", text);
        return S_OK;
    }
    void CountUnread() override
    {
        CMsg counter;
        m_unread.store(counter.DBGetMsgCount(1, eStateProcessed, nullptr));
    }
    long GetUnreadCount() override { return m_unread.load(); }

private:
    CLogFile m_log;
    std::atomic<long> m_unread{0};
};

} // namespace

int main()
{
    // Every thread the component starts inherits the blocked signals; only sigwait takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    CoInitialize(nullptr);
    if (!CDBEnvironment::DBStartupFromSettings()) {
        std::fprintf(stderr, "the mail store cannot be opened\n");
        return 1;
    }
    int rc = 0;
    {
        BenchHost host;
        host.CountUnread();
        IPopProxy* proxy = nullptr;
        HRESULT hr = CoCreateInstance(CLSID_PopProxy, nullptr, CLSCTX_INPROC_SERVER, IID_IPopProxy,
                                      reinterpret_cast<void**>(&proxy));
        if (hr != S_OK || !proxy) {
            std::fprintf(stderr, "PopProxy cannot be created: 0x%08x\n", static_cast<unsigned>(hr));
            rc = 1;
        } else {
            proxy->Startup(&host);
            std::printf("serving %ld messages\n", host.GetUnreadCount());
            std::fflush(stdout);
            int signal = 0;
            sigwait(&stopSignals, &signal);
            if (proxy->Shutdown() != 0)
                rc = 1;
            proxy->Release();
        }
    }
    CDBEnvironment::DBShutdown();
    CoUninitialize();
    return rc;
}
