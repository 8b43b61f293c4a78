#include "host/ComResultBox.h"

#include "host/SystemMessageText.h"
#include "platform/resources/Resources.h"

namespace qv::host {

BOOL CheckResultTimed(HRESULT hr, DWORD timeoutMs)
{
    if (hr != S_OK)
        MessageBoxTimeoutA(nullptr, qv::SystemMessageText(hr).c_str(), "Quorvex COM Error", MB_OK, timeoutMs);
    return hr >= 0 ? TRUE : FALSE;
}

} // namespace qv::host
