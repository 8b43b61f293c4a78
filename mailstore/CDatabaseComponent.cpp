#include "mailstore/CDatabaseComponent.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/DBLog_private.h"

namespace {

// The host's service object, kept for all Database objects together; nothing here calls it.
std::atomic<IUtility*> g_host{nullptr};

} // namespace

HRESULT CDatabaseComponent::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IComponent || riid == IID_IDatabase) {
        *object = static_cast<IDatabase*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CDatabaseComponent::AddRef()
{
    return ++m_refs;
}

ULONG CDatabaseComponent::Release()
{
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

long CDatabaseComponent::Startup(IUtility* host)
{
    g_host = host;
    if (m_started)
        return S_OK;
    qv::db::LogEvent("Initializing the database engine");
    if (!CDBEnvironment::DBStartupFromSettings())
        return E_FAIL;
    // The relay is of no use without its mail store, and a relay that runs on without one stores
    // nothing while it seems to work: a store that cannot be reached now ends the start. The
    // connection that failed has logged the driver's reason.
    if (!CDBConnection().IsConnected()) {
        const CharString* source = CDBEnvironment::GetDatasourceName();
        qv::db::LogError(std::string("Quorvex cannot start without its mail store, the data source \"") +
                         (source ? source->GetSafeBufferPtr() : "") +
                         "\" (\"odbcinst -j\" names the odbc.ini that unixODBC reads for this user)");
        CDBEnvironment::DBShutdown();
        return E_FAIL;
    }
    m_started = true;
    return S_OK;
}

HRESULT CDatabaseComponent::Shutdown()
{
    g_host = nullptr;
    // A Startup that failed raised no count: the host shuts down what it created even then,
    // and lowering the count here would end a start the plug-ins made.
    if (m_started) {
        CDBEnvironment::DBShutdown();
        m_started = false;
    }
    return S_OK;
}

HRESULT CDatabaseComponent::CancelOperation()
{
    return E_NOTIMPL;
}

HRESULT CDatabaseComponent::Suspend()
{
    return E_NOTIMPL;
}

HRESULT CDatabaseComponent::Resume()
{
    return E_NOTIMPL;
}

HRESULT CDatabaseComponent::Run()
{
    return S_OK;
}
