// The service object's life, its COM identity and the operations that need nothing of the host.

#include "host/CUtility.h"

#include "host/CUtilityFactory.h"
#include "host/SystemMessageText.h"
#include "platform/resources/Resources.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr const char* kCheckResultCaption = "Quorvex COM Error";

// The process's service object; changed under g_processLock so that two activations that race
// with the host's start-up still make only one.
std::mutex g_processLock;
std::atomic<CUtility*> g_process{nullptr};

} // namespace

CUtility* CUtility::GetProcessUtility()
{
    return g_process.load();
}

CUtility* CUtility::CreateProcessUtilityLocked()
{
    if (!g_process.load()) {
        try {
            g_process = new CUtility;
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    return g_process.load();
}

CUtility* CUtility::CreateProcessUtility()
{
    std::lock_guard lock(g_processLock);
    return CreateProcessUtilityLocked();
}

HRESULT CUtility::ActivateProcessUtility(REFIID riid, void** object)
{
    // Under the lock, so that the host cannot destroy the object between finding it and adding
    // the caller's reference.
    std::lock_guard lock(g_processLock);
    CUtility* utility = CreateProcessUtilityLocked();
    if (!utility)
        return E_OUTOFMEMORY;
    return utility->QueryInterface(riid, object);
}

void CUtility::DestroyProcessUtility()
{
    CUtility* utility = nullptr;
    {
        std::lock_guard lock(g_processLock);
        utility = g_process.exchange(nullptr);
    }
    if (utility)
        utility->Release();
}

CUtility::CUtility()
{
    m_dialupMgr.Initialize(this);
}

CUtility::~CUtility()
{
    // A caller that released the process's reference too often must not leave the process
    // pointing at a destroyed object.
    CUtility* self = this;
    g_process.compare_exchange_strong(self, nullptr);
    m_runningPlugin.Clear();
    DeleteConnection();
}

HRESULT CUtility::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IUtility)) {
        AddRef();
        *object = static_cast<IUtility*>(this);
        return S_OK;
    }
    if (IsEqualIID(riid, IID_IClassFactory)) {
        CUtilityFactory* factory = new (std::nothrow) CUtilityFactory;
        if (!factory)
            return E_OUTOFMEMORY;
        *object = static_cast<IClassFactory*>(factory);
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG CUtility::AddRef()
{
    return ++m_refCount;
}

ULONG CUtility::Release()
{
    ULONG count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

HRESULT CUtility::FormatGuid(GUID guid, char* out, int size)
{
    if (!out)
        return S_OK;
    if (size < kGuidTextSize) {
        if (size > 0)
            out[0] = '\0';
        return E_OUTOFMEMORY;
    }
    std::memset(out, 0, static_cast<std::size_t>(size));
    std::snprintf(out, kGuidTextSize, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    out[size - 1] = '\0';
    return S_OK;
}

BOOL CUtility::CheckResult(HRESULT hr)
{
    if (hr != S_OK)
        MessageBoxA(nullptr, qv::SystemMessageText(hr).c_str(), kCheckResultCaption, MB_OK);
    return hr >= 0 ? TRUE : FALSE;
}

HRESULT CUtility::Log(int level, const char* source, const char* text)
{
    m_log.Write(level, source, text);
    return S_OK;
}

long CUtility::GetUserID()
{
    return kUserID;
}

CDialupMgr* CUtility::GetDialupMgr()
{
    return &m_dialupMgr;
}
