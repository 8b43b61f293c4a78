#pragma once
// Printing: the default printer, printer device contexts, fonts, text measurement and output,
// and documents made of pages, with the calls and structures the system's code uses.
//
// Printers are the print system's (CUPS) queues. A device context renders its pages into a PDF
// document; EndDoc hands the finished document to the queue as one job whose title is the
// document name. Device units are the printer's dots (LOGPIXELSX per inch); the origin (0, 0)
// is the top left corner of the printable area, x grows to the right and y downwards (MM_TEXT).
//
// Two environment variables redirect printing, for tests and for machines without a printer:
//   QUORVEX_PRINTER=<queue>       the default printer is that queue; when no such queue exists
//                                 there is no default printer (GetDefaultPrinterA fails).
//   QUORVEX_PRINT_TO_PDF=<folder> no print system is used: the only printer is "Quorvex PDF"
//                                 (the default), and each document is written to
//                                 <folder>/<document name>.pdf (" (2)", " (3)" ... added when
//                                 that file exists; characters that cannot be in a file name
//                                 become "_").
//
// Text: the "A" calls take 8-bit text in the process code page, which is UTF-8; a byte that is
// not part of a valid UTF-8 sequence stands for the Latin-1 character of the same number. The
// "W" calls take UTF-16 text (char16_t), for callers that decode a charset themselves. Counts
// are in bytes ("A") or UTF-16 units ("W").
//
// The layer needs a QGuiApplication (or QApplication) for its fonts. When the process has no
// Qt application object, the first call that needs one makes a QGuiApplication (on the
// "offscreen" platform when there is no display); a process whose application object is only
// a QCoreApplication cannot print: CreateDCA fails with ERROR_NOT_SUPPORTED.
//
// Handles are checked: a call with a handle that was never made or was already deleted fails
// with ERROR_INVALID_HANDLE. A device context belongs to the thread that uses it; different
// device contexts may be used on different threads at once.

#include "platform/wintypes.h"

#include <string>

struct DeviceContext;
using HDC = DeviceContext*;
struct GdiObject;
using HGDIOBJ = GdiObject*;
using HFONT = HGDIOBJ;

struct SIZE {
    LONG cx;
    LONG cy;
};

constexpr int LF_FACESIZE = 32;

// A font request. lfHeight < 0: the character height (em size) in device units; lfHeight > 0:
// the cell height (ascent + descent); 0: the default height. lfWidth: the average character
// width (0: the font's own proportions). lfWeight: 100 to 900, 0 for normal.
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};

// The metrics of the font selected into a device context, in device units.
struct TEXTMETRICA {
    LONG tmHeight; // ascent + descent
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading; // tmHeight - the character height
    LONG tmExternalLeading; // extra space the font asks for between lines
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily; // TMPF_* bits and the FF_* family
    BYTE tmCharSet;
};

struct DOCINFOA {
    int cbSize;               // sizeof(DOCINFOA)
    const char* lpszDocName;  // the job title; also the PDF's title
    const char* lpszOutput;   // null for the printer, or a file that receives the PDF instead
    const char* lpszDatatype; // ignored
    DWORD fwType;             // ignored
};

// Error numbers of this layer (besides those of wintypes.h).
constexpr LONG ERROR_NOT_SUPPORTED = 50;
constexpr LONG ERROR_PRINT_CANCELLED = 63;
constexpr LONG ERROR_INVALID_PRINTER_NAME = 1801;
constexpr LONG ERROR_SPL_NO_STARTDOC = 3003;

// GetDeviceCaps indexes.
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4; // printable width in millimetres
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8; // printable width in device units
constexpr int VERTRES = 10;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110; // paper width in device units
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112; // paper edge to printable area
constexpr int PHYSICALOFFSETY = 113;
constexpr int DT_RASPRINTER = 2;

// Fonts.
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;
// tmPitchAndFamily bits. TMPF_FIXED_PITCH set means the font is NOT fixed-pitch.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;

// Text alignment: one horizontal and one vertical value, or-ed.
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT GDI_ERROR = 0xFFFFFFFFu;

constexpr int MM_TEXT = 1;

// Results of the document and page calls.
constexpr int SP_ERROR = -1;

// The default printer's name (Win32 semantics): *size is the buffer size in characters; on
// success the name is copied with its terminator, *size is set to the characters copied
// (terminator included) and the result is TRUE. FALSE with ERROR_FILE_NOT_FOUND when there is
// no default printer (none set, the print system not running, or QUORVEX_PRINTER naming a
// queue that does not exist); FALSE with ERROR_INSUFFICIENT_BUFFER (and *size set to what is
// needed) when buffer is null or too small. This stands for the page-setup dialog's
// return-default mode, which gives the same printer.
BOOL GetDefaultPrinterA(char* buffer, DWORD* size);

// A device context for the printer named device, with the printer's default settings (paper
// size, orientation, margins, resolution). driver and output are ignored ("WINSPOOL" and null
// are usual); initData must be null. Null with ERROR_INVALID_PRINTER_NAME when there is no such
// printer, ERROR_NOT_SUPPORTED when the process cannot print (see above).
HDC CreateDCA(const char* driver, const char* device, const char* output, const void* initData);
// Deletes the device context; a document still open is abandoned as by AbortDoc.
BOOL DeleteDC(HDC dc);

int GetDeviceCaps(HDC dc, int index);
// Only MM_TEXT exists; the result is the previous mode (MM_TEXT), 0 for any other mode.
int SetMapMode(HDC dc, int mode);
// The previous alignment, or GDI_ERROR. TA_UPDATECP is not supported (ignored).
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);

// Fonts. The face name may be empty: the pitch and family then choose a fixed-pitch
// ("monospace"), serif or sans-serif face; FF_MODERN (or, with no family, FIXED_PITCH) gives
// fixed pitch. A device context starts with its default font: fixed pitch, 10 points.
// Characters the face lacks are drawn from another installed face that has them. lfEscapement,
// lfOrientation, the precisions and the quality are ignored.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* faceName);
HFONT CreateFontIndirectA(const LOGFONTA* font);
// Selects a font into the device context and returns the font that was selected before (the
// device context's default font at first); null on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deletes a font made by CreateFont*. A device context that still has it selected keeps using
// it until another font is selected. The default fonts of device contexts are not deleted
// (FALSE).
BOOL DeleteObject(HGDIOBJ object);
// Copies a font's LOGFONTA into buffer (size must be at least sizeof(LOGFONTA)); returns the
// bytes copied, 0 on failure. A default font reports lfHeight 0 (the default height).
int GetObjectA(HGDIOBJ object, int size, void* buffer);

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
// The width (sum of the characters' advances) and height (tmHeight) of the text.
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size);
BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size);

// Tab stops for the tabbed calls: with no positions (tabCount 0 or positions null) a stop every
// 8 average character widths; with one position a stop every that many units; with several,
// the stops at those positions (ascending); a tab beyond the last of several stops advances by
// the width of one blank. Positions count from the tab origin: the start of the text for
// GetTabbedTextExtent, tabOrigin for TabbedTextOut.
// Result: MAKELONG(width, height), the width limited to 0xFFFF; 0 on failure.
DWORD GetTabbedTextExtentA(HDC dc, const char* text, int count, int tabCount, const int* positions);
DWORD GetTabbedTextExtentW(HDC dc, const char16_t* text, int count, int tabCount, const int* positions);
LONG TabbedTextOutA(HDC dc, int x, int y, const char* text, int count, int tabCount,
                    const int* positions, int tabOrigin);
LONG TabbedTextOutW(HDC dc, int x, int y, const char16_t* text, int count, int tabCount,
                    const int* positions, int tabOrigin);

// Draws the text at (x, y) as the text alignment places it. Drawing needs a started page.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int count);
BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count);

// Documents. StartDocA returns a job number (> 0) or SP_ERROR; pages are StartPage ... EndPage
// (each > 0, or SP_ERROR); EndDoc ends a page still open and hands the document to the printer
// (> 0, or SP_ERROR with ERROR_PRINT_CANCELLED when the print system refused it: see
// PrintErrorText()); a document without pages prints nothing. AbortDoc drops the document.
int StartDocA(HDC dc, const DOCINFOA* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

// Plain names, as the system's code also calls them.
inline HDC CreateDC(const char* d, const char* n, const char* o, const void* i) { return CreateDCA(d, n, o, i); }
inline HFONT CreateFontIndirect(const LOGFONTA* f) { return CreateFontIndirectA(f); }
inline int GetObject(HGDIOBJ o, int s, void* b) { return GetObjectA(o, s, b); }
inline BOOL GetTextMetrics(HDC dc, TEXTMETRICA* m) { return GetTextMetricsA(dc, m); }
inline BOOL GetTextExtentPoint32(HDC dc, const char* t, int c, SIZE* s) { return GetTextExtentPoint32A(dc, t, c, s); }
inline DWORD GetTabbedTextExtent(HDC dc, const char* t, int c, int n, const int* p) { return GetTabbedTextExtentA(dc, t, c, n, p); }
inline LONG TabbedTextOut(HDC dc, int x, int y, const char* t, int c, int n, const int* p, int o)
{
    return TabbedTextOutA(dc, x, y, t, c, n, p, o);
}
inline BOOL TextOut(HDC dc, int x, int y, const char* t, int c) { return TextOutA(dc, x, y, t, c); }
inline int StartDoc(HDC dc, const DOCINFOA* d) { return StartDocA(dc, d); }
using LOGFONT = LOGFONTA;
using TEXTMETRIC = TEXTMETRICA;
using DOCINFO = DOCINFOA;

namespace qv::print {

// The name of the only printer while QUORVEX_PRINT_TO_PDF is set.
inline constexpr char kPdfPrinterName[] = "Quorvex PDF";

// Prints a finished PDF file on the named printer as one job titled title (or, while
// QUORVEX_PRINT_TO_PDF is set, copies it into that folder as EndDoc does). Returns the job's
// number (> 0), or 0 with the last error set (ERROR_INVALID_PRINTER_NAME,
// ERROR_FILE_NOT_FOUND for a missing file, ERROR_PRINT_CANCELLED when the print system refused
// the job) and PrintErrorText() saying why.
int PrintPdfFile(const char* printer, const char* path, const char* title);

// What went wrong in this thread's last failed call of this layer, in words (e.g. the print
// system's own message); empty when it said nothing more than the error number.
std::string PrintErrorText();

} // namespace qv::print
