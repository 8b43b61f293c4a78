#include "printing/printworker/CPrintWorker.h"

#include "printing/printworker/PrintLoop.h"
#include "printing/printworker/PrintWorkerModule.h"

#include <new>

using namespace qv::printworker;

CPrintWorker::CPrintWorker()
{
    LockModule();
    SetUtility(nullptr);
}

CPrintWorker::~CPrintWorker()
{
    SetUtility(nullptr);
    UnlockModule();
}

HRESULT CPrintWorker::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPrintWorker)) {
        *object = static_cast<IPrintWorker*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CPrintWorker::AddRef()
{
    return ++m_refs;
}

ULONG CPrintWorker::Release()
{
    const ULONG refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

long CPrintWorker::Startup(IUtility* host)
{
    SetUtility(host);
    return 0;
}

HRESULT CPrintWorker::Shutdown()
{
    SetUtility(nullptr);
    SetRunning(false);
    return 0;
}

HRESULT CPrintWorker::CancelOperation()
{
    SetRunning(false);
    return 0;
}

HRESULT CPrintWorker::Suspend()
{
    SetRunning(false);
    return 0;
}

HRESULT CPrintWorker::Resume()
{
    SetRunning(true);
    return 0;
}

HRESULT CPrintWorker::Run()
{
    return PrintAll();
}

CPrintWorkerFactory::CPrintWorkerFactory()
{
    LockModule();
}

CPrintWorkerFactory::~CPrintWorkerFactory()
{
    UnlockModule();
}

HRESULT CPrintWorkerFactory::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CPrintWorkerFactory::AddRef()
{
    return ++m_refs;
}

ULONG CPrintWorkerFactory::Release()
{
    const ULONG refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

HRESULT CPrintWorkerFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    CPrintWorker* worker = new (std::nothrow) CPrintWorker();
    if (!worker)
        return E_OUTOFMEMORY;
    const HRESULT hr = worker->QueryInterface(iid, object);
    worker->Release();
    return hr;
}

HRESULT CPrintWorkerFactory::LockServer(BOOL lock)
{
    if (lock)
        LockModule();
    else
        UnlockModule();
    return S_OK;
}
