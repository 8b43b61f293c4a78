// Device contexts, their settings, documents and pages.
#include "platform/print/DeviceContext.h"

#include <new>

using namespace qv::print::detail;

namespace {

// The live device context behind dc, or null with ERROR_INVALID_HANDLE.
DeviceContext* Live(HDC dc)
{
    if (!IsLiveHandle(dc)) {
        SetPrintError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return dc;
}

} // namespace

HDC CreateDCA(const char* /*driver*/, const char* device, const char* /*output*/, const void* initData)
{
    if (!device || !*device || initData) {
        SetPrintError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!PrinterExists(device)) {
        SetPrintError(ERROR_INVALID_PRINTER_NAME, std::string("no printer named \"") + device + "\"");
        return nullptr;
    }
    if (!EnsureGuiApplication()) {
        SetPrintError(ERROR_NOT_SUPPORTED,
                      "printing needs a QGuiApplication; this process has only a QCoreApplication");
        return nullptr;
    }
    std::optional<PrinterTarget> target = OpenPrinterTarget(device);
    if (!target)
        return nullptr;
    auto* dc = new (std::nothrow) DeviceContext(std::move(*target));
    if (!dc) {
        SetPrintError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    AddHandle(dc);
    return dc;
}

BOOL DeleteDC(HDC dc)
{
    if (!Live(dc))
        return FALSE;
    RemoveHandle(dc);
    delete dc;
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index)
{
    DeviceContext* d = Live(dc);
    return d ? d->Caps(index) : 0;
}

int SetMapMode(HDC dc, int mode)
{
    if (!Live(dc))
        return 0;
    if (mode != MM_TEXT) {
        SetPrintError(ERROR_INVALID_PARAMETER, "only MM_TEXT is supported");
        return 0;
    }
    return MM_TEXT;
}

UINT SetTextAlign(HDC dc, UINT align)
{
    DeviceContext* d = Live(dc);
    if (!d)
        return GDI_ERROR;
    const UINT previous = d->textAlign;
    d->textAlign = align & (TA_CENTER | TA_BASELINE);
    return previous;
}

UINT GetTextAlign(HDC dc)
{
    DeviceContext* d = Live(dc);
    return d ? d->textAlign : GDI_ERROR;
}

int StartDocA(HDC dc, const DOCINFOA* info)
{
    DeviceContext* d = Live(dc);
    if (!d)
        return SP_ERROR;
    if (!info) {
        SetPrintError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    return d->StartDoc(*info);
}

int StartPage(HDC dc)
{
    DeviceContext* d = Live(dc);
    return d ? d->StartPage() : SP_ERROR;
}

int EndPage(HDC dc)
{
    DeviceContext* d = Live(dc);
    return d ? d->EndPage() : SP_ERROR;
}

int EndDoc(HDC dc)
{
    DeviceContext* d = Live(dc);
    return d ? d->EndDoc() : SP_ERROR;
}

int AbortDoc(HDC dc)
{
    DeviceContext* d = Live(dc);
    return d ? d->AbortDoc() : SP_ERROR;
}
