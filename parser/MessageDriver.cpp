#include "parser/MessageDriver.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEnvironment.h"
#include "parser/CrashRecovery.h"
#include "parser/DriverHost.h"
#include "parser/ParseLoop.h"
#include "parser/ParserLog.h"

HRESULT MessageDriver::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IComponent) || IsEqualIID(iid, IID_IMessageDriver)) {
        *object = static_cast<IMessageDriver*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG MessageDriver::AddRef()
{
    return ++m_refs;
}

ULONG MessageDriver::Release()
{
    ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

long MessageDriver::Startup(IUtility* host)
{
    qv::mime::SetDriverHost(host);
    qv::mime::DriverLog(kLogVerbose, "Initializing the MimeReader");
    // What a parse that never ended left behind (the store is open once Database has started);
    // also without a connection, which makes the sweep forget the record of earlier starts.
    if (CDBEnvironment::GetEnv()) {
        CDBConnection connection;
        qv::mime::SweepAfterCrash(&connection);
    }
    return 0;
}

HRESULT MessageDriver::Shutdown()
{
    qv::mime::SetDriverHost(nullptr);
    return 0;
}

HRESULT MessageDriver::CancelOperation()
{
    m_run = 0;
    return 0;
}

HRESULT MessageDriver::Suspend()
{
    m_run = 0;
    return 0;
}

HRESULT MessageDriver::Resume()
{
    m_run = 1;
    return 0;
}

HRESULT MessageDriver::Run()
{
    qv::mime::RunControl control;
    control.runFlag = &m_run;
    qv::mime::RunMessageDriver(nullptr, control);
    return 0;
}
