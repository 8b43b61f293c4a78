#include "printing/printworker/TextPagePrinter.h"

#include "printing/printworker/LineBreakRules.h"
#include "printing/printworker/PrintWorkerStrings.h"
#include "printing/printworker/TextDecoding.h"

#include <QChar>

#include <algorithm>
#include <vector>

namespace qv::printworker {

namespace {

// At least this many columns of average characters fit between the side margins.
constexpr int kColumns = 85;
// Below this many tab widths between the margins the side margins shrink to 1/2 inch.
constexpr int kMinTabStops = 10;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The length in UTF-16 units of the character that starts at i.
std::size_t CharLength(std::u16string_view text, std::size_t i)
{
    return IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
}

char32_t CodePointAt(std::u16string_view text, std::size_t i)
{
    if (CharLength(text, i) == 2)
        return 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    return text[i];
}

std::u16string Text(UINT id)
{
    return FromUtf8(LoadPrintWorkerString(id));
}

} // namespace

TextPagePrinter::TextPagePrinter(const std::string& documentName)
{
    Start(documentName);
}

TextPagePrinter::~TextPagePrinter()
{
    EndDocument();
    if (m_dc) {
        if (m_previousFont)
            SelectObject(m_dc, m_previousFont);
        DeleteDC(m_dc);
    }
    if (m_font)
        DeleteObject(m_font);
}

void TextPagePrinter::Start(const std::string& documentName)
{
    char name[512];
    DWORD size = sizeof name;
    if (!GetDefaultPrinterA(name, &size)) {
        Fail(TextJobFailure::NoPrinter);
        return;
    }
    m_device = name;
    m_dc = CreateDCA("WINSPOOL", name, nullptr, nullptr);
    if (!m_dc) {
        Fail(TextJobFailure::NoDevice);
        return;
    }
    SetMapMode(m_dc, MM_TEXT);
    SetTextAlign(m_dc, TA_LEFT | TA_TOP);

    const int horzRes = GetDeviceCaps(m_dc, HORZRES);
    const int vertRes = GetDeviceCaps(m_dc, VERTRES);
    const int dpiX = GetDeviceCaps(m_dc, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(m_dc, LOGPIXELSY);
    const bool portrait = horzRes < vertRes;
    int sideMargin = portrait ? dpiX * 3 / 4 : dpiX;
    const int topMargin = portrait ? dpiY : dpiY * 3 / 4;

    DOCINFOA info{sizeof(DOCINFOA), documentName.c_str(), nullptr, nullptr, 0};
    m_jobId = StartDocA(m_dc, &info);
    if (m_jobId <= 0) {
        m_jobId = 0;
        Fail(TextJobFailure::DocumentRefused);
        return;
    }

    SetUpFont(std::max(1, (horzRes - 2 * sideMargin) / kColumns));
    if (horzRes - 2 * sideMargin < kMinTabStops * m_tabWidth)
        sideMargin = dpiX / 2;

    m_leftX = sideMargin;
    m_rightX = horzRes - sideMargin;
    m_footerX = horzRes / 2;
    m_topY = m_currentY = topMargin;
    m_bottomY = vertRes + m_lineHeight / 2 - topMargin;
    m_footerY = m_bottomY + (m_lineHeight + topMargin) / 2;
}

// The device's default font, narrowed so that the columns fit, with its height, character set,
// pitch and family.
void TextPagePrinter::SetUpFont(int columnWidth)
{
    TEXTMETRICA metrics{};
    GetTextMetricsA(m_dc, &metrics);
    m_logFont = LOGFONTA{};
    m_logFont.lfHeight = 0;
    m_logFont.lfWidth = std::min<LONG>(metrics.tmAveCharWidth, columnWidth);
    m_logFont.lfWeight = FW_NORMAL;
    m_logFont.lfCharSet = metrics.tmCharSet;
    // TEXTMETRIC's pitch bit is set for a variable-pitch font, LOGFONT's names the pitch asked for.
    const BYTE pitch = (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) ? VARIABLE_PITCH : FIXED_PITCH;
    m_logFont.lfPitchAndFamily = static_cast<BYTE>((metrics.tmPitchAndFamily & 0xF0) | pitch);
    // The printer's fonts come in whole device units: narrow the request until the average
    // character the font really has fits the column.
    for (int attempt = 0; attempt < 4; ++attempt) {
        HFONT font = CreateFontIndirectA(&m_logFont);
        if (!font)
            break;
        HGDIOBJ previous = SelectObject(m_dc, font);
        if (!m_previousFont)
            m_previousFont = previous;
        if (m_font)
            DeleteObject(m_font);
        m_font = font;
        GetTextMetricsA(m_dc, &metrics);
        if (metrics.tmAveCharWidth <= columnWidth || m_logFont.lfWidth <= 1)
            break;
        m_logFont.lfWidth -= 1;
    }
    m_currentFont = m_font;
    m_lineHeight = std::max<LONG>(1, metrics.tmHeight + metrics.tmExternalLeading);
    m_tabWidth = std::max<LONG>(1, 8 * metrics.tmAveCharWidth);
}

void TextPagePrinter::Fail(TextJobFailure failure)
{
    if (m_failure != TextJobFailure::None)
        return;
    m_failure = failure;
    m_failureDetail = qv::print::PrintErrorText();
}

std::string TextPagePrinter::FailureText() const
{
    std::string text;
    switch (m_failure) {
    case TextJobFailure::None:
        return {};
    case TextJobFailure::NoPrinter:
        return "there is no default printer";
    case TextJobFailure::NoDevice:
        text = "the printer \"" + m_device + "\" cannot be opened";
        break;
    case TextJobFailure::DocumentRefused:
        text = "the printer \"" + m_device + "\" did not accept the document";
        break;
    case TextJobFailure::PageRefused:
        text = "the printer \"" + m_device + "\" did not accept a page";
        break;
    }
    return m_failureDetail.empty() ? text : text + " (" + m_failureDetail + ")";
}

bool TextPagePrinter::EnsurePage()
{
    if (m_pageStarted)
        return true;
    if (StartPage(m_dc) <= 0) {
        Fail(TextJobFailure::PageRefused);
        return false;
    }
    m_pageStarted = true;
    if (m_currentFont)
        SelectObject(m_dc, m_currentFont);
    return true;
}

int TextPagePrinter::TextWidth(std::u16string_view text)
{
    if (text.empty())
        return 0;
    const DWORD extent = GetTabbedTextExtentW(m_dc, text.data(), static_cast<int>(text.size()), 1, &m_tabWidth);
    return static_cast<int>(extent & 0xFFFFu);
}

std::size_t TextPagePrinter::FitLength(std::u16string_view text)
{
    const int available = m_rightX - m_leftX;
    auto fits = [&](std::size_t n) { return TextWidth(text.substr(0, n)) <= available; };
    const std::size_t n = text.size();
    if (fits(n))
        return n;
    // Widths grow with the length: find a length that does not fit by doubling from a guess,
    // then bisect. Each measure shapes the text again, so long lines are never measured one
    // character at a time.
    std::size_t good = 0;
    std::size_t bad = n;
    const std::size_t average = static_cast<std::size_t>(std::max(1, m_tabWidth / 8));
    std::size_t probe = std::min(n, std::max<std::size_t>(1, available / average + 8));
    while (probe < bad) {
        if (!fits(probe)) {
            bad = probe;
            break;
        }
        good = probe;
        probe = std::min(bad, probe * 2);
    }
    while (bad - good > 1) {
        const std::size_t middle = good + (bad - good) / 2;
        (fits(middle) ? good : bad) = middle;
    }
    if (good > 0 && IsHighSurrogate(text[good - 1]))
        --good;
    // A single character stays on the line even when it does not fit.
    return good > 0 ? good : CharLength(text, 0);
}

// Walks back from the fit point, one character at a time while the break lies beyond three
// quarters of the characters that fit, to the first place where the line may break.
std::size_t TextPagePrinter::BreakLength(std::u16string_view text, std::size_t fit)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < fit; i += CharLength(text, i))
        starts.push_back(i);
    const std::size_t count = starts.size();
    for (std::size_t k = count; k >= 1 && k * 4 > count * 3; --k) {
        const std::size_t end = k < count ? starts[k] : fit;
        if (IsBreakPoint(CodePointAt(text, starts[k - 1]), CodePointAt(text, end)))
            return end;
    }
    return fit;
}

int TextPagePrinter::PrintLine(std::string_view utf8, bool advance)
{
    return PrintLine(FromUtf8(utf8), advance);
}

int TextPagePrinter::PrintLine(std::u16string_view text, bool advance)
{
    if (!IsValid() || !EnsurePage())
        return 0;
    for (;;) {
        const std::size_t fit = text.empty() ? 0 : FitLength(text);
        const bool broken = fit < text.size();
        const std::size_t length = broken ? BreakLength(text, fit) : fit;
        if (length > 0)
            TabbedTextOutW(m_dc, m_leftX, m_currentY, text.data(), static_cast<int>(length), 1, &m_tabWidth,
                           m_leftX);
        if (!advance)
            return 1;
        m_currentY += m_lineHeight;
        if (m_currentY > m_bottomY)
            FinishPage();
        if (!IsValid())
            return 0;
        if (!broken)
            return 1;
        text.remove_prefix(length);
        while (!text.empty() && QChar::isSpace(CodePointAt(text, 0)))
            text.remove_prefix(CharLength(text, 0));
        if (text.empty())
            return 1;
        if (!EnsurePage())
            return 0;
    }
}

void TextPagePrinter::FinishPage()
{
    if (!IsValid() || !EnsurePage())
        return;
    ++m_pageCount;
    const std::u16string footer = FromUtf8(FormatPrintWorkerString(kStrPageNumber, m_pageCount));
    SetTextAlign(m_dc, TA_CENTER | TA_TOP);
    TextOutW(m_dc, m_footerX, m_footerY, footer.data(), static_cast<int>(footer.size()));
    SetTextAlign(m_dc, TA_LEFT | TA_TOP);
    if (EndPage(m_dc) <= 0)
        Fail(TextJobFailure::PageRefused);
    m_pageStarted = false;
    m_currentY = m_topY;
}

bool TextPagePrinter::EndDocument()
{
    if (!m_documentEnded && m_dc && m_jobId > 0) {
        m_documentEnded = true;
        if (m_pageStarted && EndPage(m_dc) <= 0)
            Fail(TextJobFailure::PageRefused);
        m_pageStarted = false;
        // A job that failed on the way still hands over the pages it printed.
        if (EndDoc(m_dc) <= 0)
            Fail(TextJobFailure::DocumentRefused);
    }
    m_documentEnded = true;
    return IsValid();
}

void TextPagePrinter::PrintHeaderBlock()
{
    if (IsValid())
        PrintHeaderBlock(CurrentHeaderBlock());
}

void TextPagePrinter::PrintLabelled(std::u16string_view label, std::u16string_view value, int valueX)
{
    PrintLine(label, false);
    const int leftX = m_leftX;
    m_leftX = valueX;
    PrintLine(value, true);
    m_leftX = leftX;
}

void TextPagePrinter::PrintAddressList(const char16_t* label, const std::vector<std::u16string>& list, int valueX)
{
    if (list.empty()) {
        PrintLabelled(label, u"", valueX);
        return;
    }
    PrintLine(std::u16string_view(label), false);
    const int leftX = m_leftX;
    m_leftX = valueX;
    for (const std::u16string& address : list)
        PrintLine(address, true);
    m_leftX = leftX;
}

void TextPagePrinter::PrintHeaderBlock(const HeaderBlockText& block)
{
    if (!IsValid())
        return;
    LOGFONTA boldLogFont = m_logFont;
    boldLogFont.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirectA(&boldLogFont);
    if (bold) {
        m_currentFont = bold;
        SelectObject(m_dc, bold);
    }
    const std::u16string subjectLabel = Text(kStrSubject);
    const int valueX = m_leftX + TextWidth(subjectLabel);

    PrintLabelled(Text(kStrSent), block.sent, valueX);
    PrintLine(u"", true);
    PrintAddressList(Text(kStrFrom).c_str(), block.from, valueX);
    PrintAddressList(Text(kStrTo).c_str(), block.to, valueX);
    if (!block.cc.empty())
        PrintAddressList(Text(kStrCc).c_str(), block.cc, valueX);
    PrintLine(u"", true);
    PrintLabelled(subjectLabel, block.subject, valueX);
    PrintLine(u"", true);

    m_currentFont = m_font;
    if (m_font)
        SelectObject(m_dc, m_font);
    if (bold)
        DeleteObject(bold);
}

} // namespace qv::printworker
