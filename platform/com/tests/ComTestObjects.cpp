#include "platform/com/tests/ComTestObjects.h"

namespace qv::com::test {

namespace {

template <class Interface>
HRESULT Answer(Interface* self, bool matches, void** object)
{
    if (!matches) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    self->AddRef();
    *object = self;
    return S_OK;
}

} // namespace

HRESULT LocalDatabase::QueryInterface(REFIID riid, void** object)
{
    return Answer(static_cast<IDatabase*>(this),
                  riid == IID_IUnknown || riid == IID_IComponent || riid == IID_IDatabase, object);
}

HRESULT CountingFactory::QueryInterface(REFIID riid, void** object)
{
    return Answer(static_cast<IClassFactory*>(this), riid == IID_IUnknown || riid == IID_IClassFactory,
                  object);
}

HRESULT CountingFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object)
{
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    ++creations;
    return product.QueryInterface(riid, object);
}

HRESULT RecordingHost::QueryInterface(REFIID riid, void** object)
{
    return Answer(static_cast<IUtility*>(this), riid == IID_IUnknown || riid == IID_IUtility, object);
}

HRESULT RecordingHost::Log(int level, const char* source, const char* text)
{
    lines.push_back(std::to_string(level) + " " + source + ": " + text);
    return S_OK;
}

HRESULT RecordingHost::IsTransactionRunning(int* running)
{
    *running = 0;
    return S_OK;
}

} // namespace qv::com::test
