#include "localpop/PopProxyComponent.h"

#include "localpop/PopProxyModule.h"

#include <new>

namespace qv::popdepot {

HRESULT PopProxyComponent::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IComponent || iid == IID_IPopProxy) {
        *object = static_cast<IPopProxy*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG PopProxyComponent::AddRef()
{
    return ++m_refs;
}

ULONG PopProxyComponent::Release()
{
    ULONG refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

long PopProxyComponent::Startup(IUtility* host)
{
    return PopProxyModule::Instance().Startup(host);
}

HRESULT PopProxyComponent::Shutdown()
{
    return PopProxyModule::Instance().Shutdown();
}

HRESULT PopProxyComponent::OfferReadyMessages(DWORD waitMs)
{
    return PopProxyModule::Instance().OfferReadyMessages(waitMs) ? S_OK : S_FALSE;
}

IUnknown* MakePopProxyComponent()
{
    return static_cast<IPopProxy*>(new (std::nothrow) PopProxyComponent());
}

} // namespace qv::popdepot
