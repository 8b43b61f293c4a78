#pragma once
// CPloverInterface: the Plover plug-in object (IPullEngine, interface IID_IPloverPull) over one
// PloverSession, made and destroyed with it. See FetchPluginBase for its operations.

#include "webmail/FetchPluginBase.h"
#include "webmail/plover/PloverSession.h"

class CPloverInterface final : public FetchPluginBase {
public:
    CPloverInterface();

    PloverSession& Session() { return m_session; }

private:
    ~CPloverInterface() override = default;

    PloverSession m_session;
};
