#pragma once
// COspreyInterface: the Osprey plug-in object (IPullEngine, interface IID_IOspreyPull) over one
// OspreySession, made and destroyed with it. See FetchPluginBase for its operations.

#include "webmail/FetchPluginBase.h"
#include "webmail/osprey/OspreySession.h"

class COspreyInterface final : public FetchPluginBase {
public:
    COspreyInterface();

    OspreySession& Session() { return m_session; }

private:
    ~COspreyInterface() override = default;

    OspreySession m_session;
};
