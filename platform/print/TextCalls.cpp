// Measuring and drawing text, with and without tab expansion.
#include "platform/print/DeviceContext.h"
#include "platform/print/TabStops.h"

#include <algorithm>
#include <string>

using namespace qv::print::detail;

namespace {

// UTF-16 text of an "A" or "W" call.
std::u16string Wide(const char* text, int count)
{
    const QString s = DecodeProcessText(text, count);
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}

std::u16string Wide(const char16_t* text, int count)
{
    return std::u16string(text, static_cast<std::size_t>(count));
}

// Checks the handle and the text; on success *out holds the text as UTF-16.
template <typename Char>
bool Prepare(HDC dc, const Char* text, int count, std::u16string* out)
{
    if (!IsLiveHandle(dc)) {
        SetPrintError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (count < 0 || (!text && count > 0)) {
        SetPrintError(ERROR_INVALID_PARAMETER);
        return false;
    }
    *out = text ? Wide(text, count) : std::u16string();
    return true;
}

TabRule RuleFor(const DeviceContext& dc, int tabCount, const int* positions)
{
    const TEXTMETRICA tm = dc.TextMetrics();
    return MakeTabRule(tabCount, positions, 8 * tm.tmAveCharWidth, dc.TextWidth(u" "));
}

DWORD MakeExtent(int width, int height)
{
    const DWORD w = static_cast<DWORD>(std::clamp(width, 0, 0xFFFF));
    const DWORD h = static_cast<DWORD>(std::clamp(height, 0, 0xFFFF));
    return (h << 16) | w;
}

int LineHeight(const DeviceContext& dc)
{
    return dc.Metrics().ascent() + dc.Metrics().descent();
}

// The left end of a text of that width drawn at x under the alignment.
int AlignedLeft(UINT align, int x, int width)
{
    switch (align & TA_CENTER) {
    case TA_CENTER:
        return x - width / 2;
    case TA_RIGHT:
        return x - width;
    default:
        return x;
    }
}

// The baseline of text whose reference point is at y under the alignment.
int AlignedBaseline(const DeviceContext& dc, UINT align, int y)
{
    switch (align & TA_BASELINE) {
    case TA_BASELINE:
        return y;
    case TA_BOTTOM:
        return y - dc.Metrics().descent();
    default:
        return y + dc.Metrics().ascent();
    }
}

// Draws a tabbed line whose reference point is (x, y); returns its width.
template <typename Char>
LONG DrawTabbed(HDC dc, int x, int y, const Char* text, int count, int tabCount,
                const int* positions, int tabOrigin)
{
    std::u16string wide;
    if (!Prepare(dc, text, count, &wide))
        return 0;
    QPainter* painter = dc->PagePainter();
    if (!painter) {
        SetPrintError(ERROR_INVALID_PARAMETER, "text can only be drawn on a started page");
        return 0;
    }
    const TabRule rule = RuleFor(*dc, tabCount, positions);
    auto width = [dc](std::u16string_view s) { return dc->TextWidth(s); };
    const int total = PlaceTabbedText(wide, x, tabOrigin, rule, width, nullptr) - x;
    const int shift = AlignedLeft(dc->textAlign, x, total) - x;
    const int baseline = AlignedBaseline(*dc, dc->textAlign, y);
    PlaceTabbedText(wide, x, tabOrigin, rule, width, [&](std::u16string_view s, int at) {
        painter->drawText(QPointF(at + shift, baseline),
                          QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size())));
    });
    return static_cast<LONG>(MakeExtent(total, LineHeight(*dc)));
}

template <typename Char>
DWORD TabbedExtent(HDC dc, const Char* text, int count, int tabCount, const int* positions)
{
    std::u16string wide;
    if (!Prepare(dc, text, count, &wide))
        return 0;
    const TabRule rule = RuleFor(*dc, tabCount, positions);
    auto width = [dc](std::u16string_view s) { return dc->TextWidth(s); };
    return MakeExtent(PlaceTabbedText(wide, 0, 0, rule, width, nullptr), LineHeight(*dc));
}

template <typename Char>
BOOL Extent(HDC dc, const Char* text, int count, SIZE* size)
{
    std::u16string wide;
    if (!size) {
        SetPrintError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!Prepare(dc, text, count, &wide))
        return FALSE;
    size->cx = dc->TextWidth(wide);
    size->cy = LineHeight(*dc);
    return TRUE;
}

template <typename Char>
BOOL Draw(HDC dc, int x, int y, const Char* text, int count)
{
    std::u16string wide;
    if (!Prepare(dc, text, count, &wide))
        return FALSE;
    QPainter* painter = dc->PagePainter();
    if (!painter) {
        SetPrintError(ERROR_INVALID_PARAMETER, "text can only be drawn on a started page");
        return FALSE;
    }
    const int left = AlignedLeft(dc->textAlign, x, dc->TextWidth(wide));
    painter->drawText(QPointF(left, AlignedBaseline(*dc, dc->textAlign, y)),
                      QString(reinterpret_cast<const QChar*>(wide.data()), static_cast<qsizetype>(wide.size())));
    return TRUE;
}

} // namespace

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size)
{
    return Extent(dc, text, count, size);
}

BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size)
{
    return Extent(dc, text, count, size);
}

DWORD GetTabbedTextExtentA(HDC dc, const char* text, int count, int tabCount, const int* positions)
{
    return TabbedExtent(dc, text, count, tabCount, positions);
}

DWORD GetTabbedTextExtentW(HDC dc, const char16_t* text, int count, int tabCount, const int* positions)
{
    return TabbedExtent(dc, text, count, tabCount, positions);
}

LONG TabbedTextOutA(HDC dc, int x, int y, const char* text, int count, int tabCount,
                    const int* positions, int tabOrigin)
{
    return DrawTabbed(dc, x, y, text, count, tabCount, positions, tabOrigin);
}

LONG TabbedTextOutW(HDC dc, int x, int y, const char16_t* text, int count, int tabCount,
                    const int* positions, int tabOrigin)
{
    return DrawTabbed(dc, x, y, text, count, tabCount, positions, tabOrigin);
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int count)
{
    return Draw(dc, x, y, text, count);
}

BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count)
{
    return Draw(dc, x, y, text, count);
}
