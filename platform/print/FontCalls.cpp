// Fonts: making, selecting, deleting and describing them.
#include "platform/print/DeviceContext.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace qv::print::detail;

namespace {

bool IsFont(HGDIOBJ object)
{
    return object == DefaultFontObject() || IsLiveHandle(object);
}

} // namespace

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* faceName)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

HFONT CreateFontIndirectA(const LOGFONTA* font)
{
    if (!font) {
        SetPrintError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* object = new (std::nothrow) GdiObject;
    if (!object) {
        SetPrintError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    object->logFont = *font;
    object->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    AddHandle(object);
    return object;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (!IsLiveHandle(dc) || !IsFont(object)) {
        SetPrintError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return dc->SelectFont(object);
}

BOOL DeleteObject(HGDIOBJ object)
{
    // The default font is not in the handle table, so it is never deleted.
    if (!IsLiveHandle(object)) {
        SetPrintError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Device contexts keep their own copy of a selected font's description.
    RemoveHandle(object);
    delete object;
    return TRUE;
}

int GetObjectA(HGDIOBJ object, int size, void* buffer)
{
    if (!IsFont(object)) {
        SetPrintError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!buffer)
        return static_cast<int>(sizeof(LOGFONTA));
    if (size < static_cast<int>(sizeof(LOGFONTA))) {
        SetPrintError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, &object->logFont, sizeof(LOGFONTA));
    return static_cast<int>(sizeof(LOGFONTA));
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics)
{
    if (!IsLiveHandle(dc) || !metrics) {
        SetPrintError(metrics ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *metrics = dc->TextMetrics();
    return TRUE;
}
