#include "printing/ruleengine/RuleEngineComponent.h"

#include "printing/ruleengine/RuleEngineHost.h"
#include "printing/ruleengine/RuleRun.h"

#include <new>

IUnknown* RuleEngineComponent::Make()
{
    return static_cast<IRuleEngine*>(new (std::nothrow) RuleEngineComponent());
}

HRESULT RuleEngineComponent::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IComponent) || IsEqualIID(iid, IID_IRuleEngine)) {
        *object = static_cast<IRuleEngine*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG RuleEngineComponent::AddRef()
{
    return ++m_refs;
}

ULONG RuleEngineComponent::Release()
{
    const ULONG refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

long RuleEngineComponent::Startup(IUtility* host)
{
    m_host = host;
    qv::rules::RuleEngineHost(host).Log(qv::rules::kLogEvent, "Initializing the rule engine");
    return 0;
}

HRESULT RuleEngineComponent::Shutdown()
{
    m_running = 0;
    m_host = nullptr;
    return 0;
}

HRESULT RuleEngineComponent::CancelOperation()
{
    m_running = 0;
    return 0;
}

HRESULT RuleEngineComponent::Suspend()
{
    m_running = 0;
    return 0;
}

HRESULT RuleEngineComponent::Resume()
{
    m_running = 1;
    return 0;
}

HRESULT RuleEngineComponent::Run()
{
    return qv::rules::RuleRun(m_host.load(), m_running).Run();
}
