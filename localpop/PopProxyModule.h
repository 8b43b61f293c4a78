#pragma once
// The state that the PopDepot library keeps once for all of its objects: the host given to
// Startup and the one server run of the process (the server is started at most once per
// process; a later Startup does not start it again).

#include "platform/wintypes.h"

struct IUtility;

namespace qv::popdepot {

class PopServer;

class PopProxyModule {
public:
    // ERROR_SERVICE_REQUEST_TIMEOUT: what Shutdown answers when the server did not stop in time.
    static constexpr HRESULT kShutdownTimedOut = 1053;

    // The library's one instance. It is never destroyed: threads of a server that did not stop
    // in time may still use it while the process ends.
    static PopProxyModule& Instance();

    // Keeps host, logs, and starts the server when it has not been started in this process. 0.
    long Startup(IUtility* host);
    // Logs and stops the server: 0, or kShutdownTimedOut when the server thread has not ended
    // within its time (also when stopping fails in any other way).
    HRESULT Shutdown();
    // Has the server's maildrop cache read the ready messages now (PopServer::OfferReadyMessages);
    // false when no server runs.
    bool OfferReadyMessages(DWORD waitMs);

private:
    PopProxyModule() = default;
    void Log(const char* text);

    IUtility* m_host = nullptr;
    bool m_started = false;
    PopServer* m_server = nullptr;
};

} // namespace qv::popdepot
