#pragma once
// CKestrelInterface: the Kestrel plug-in object (IPullEngine, interface IID_IKestrelPull) over
// one KestrelSession, made and destroyed with it. See FetchPluginBase for its operations.

#include "webmail/FetchPluginBase.h"
#include "webmail/kestrel/KestrelSession.h"

class CKestrelInterface final : public FetchPluginBase {
public:
    CKestrelInterface();

    KestrelSession& Session() { return m_session; }

private:
    ~CKestrelInterface() override = default;

    KestrelSession m_session;
};
