#pragma once
// TextPagePrinter: plain text on the default printer with the system's own page layout, one
// object per print job.
//
// Layout (device units of the printer): side and top margins by orientation (portrait 3/4 inch
// at the sides and 1 inch at the top, landscape the other way round; 1/2 inch at the sides when
// fewer than 80 average characters would fit), a font narrow enough for 85 columns, tab stops
// every 8 average character widths from the left margin, lines that wrap at the last break
// point beyond three quarters of what fits (LineBreakRules.h), a bold header block with the
// current message's sender, recipients, date and subject, and "Page %d" centred at the foot of
// every page.
//
// Construction starts the job; every call after a failure (no default printer, a document or
// page the printer did not accept) does nothing, and Failure() says what went wrong.

#include "platform/print/Print.h"
#include "printing/printworker/HeaderBlockText.h"

#include <string>
#include <string_view>

namespace qv::printworker {

// Why a job did not print (or None while it prints).
enum class TextJobFailure {
    None,
    NoPrinter,       // no default printer
    NoDevice,        // the default printer could not be opened
    DocumentRefused, // the document could not be started or was refused when it ended
    PageRefused,     // a page could not be started or ended
};

class TextPagePrinter {
public:
    // Opens the default printer and starts a document with that name.
    explicit TextPagePrinter(const std::string& documentName);
    // Ends an open page and the document (when it was started) and releases the printer.
    ~TextPagePrinter();
    TextPagePrinter(const TextPagePrinter&) = delete;
    TextPagePrinter& operator=(const TextPagePrinter&) = delete;

    // Prints one logical line at the current position. advance: the position moves down one
    // line after it and text that does not fit wraps onto further lines; without advance the
    // position stays and text that does not fit is dropped. 0 when the job has failed, else 1.
    int PrintLine(std::u16string_view text, bool advance);
    int PrintLine(std::string_view utf8, bool advance);

    // The bold header block of the current message (MessageContext.h), or of the given block.
    void PrintHeaderBlock();
    void PrintHeaderBlock(const HeaderBlockText& block);

    // Prints the page number at the foot of the current page and ends it (starting it first
    // when nothing was printed on it).
    void FinishPage();

    // Ends the document and hands it to the printer; true when it was printed. Called by the
    // destructor when the owner did not.
    bool EndDocument();

    bool IsValid() const { return m_failure == TextJobFailure::None && m_jobId > 0; }
    TextJobFailure Failure() const { return m_failure; }
    // The failure in words, with the print system's own message when it gave one.
    std::string FailureText() const;
    // Pages ended so far.
    int PageCount() const { return m_pageCount; }

private:
    void Start(const std::string& documentName);
    void SetUpFont(int horzRes);
    void Fail(TextJobFailure failure);
    bool EnsurePage();
    // The number of UTF-16 units of text that fit between the left and right x (at least one
    // character), and where the line ends when it does not all fit.
    std::size_t FitLength(std::u16string_view text);
    std::size_t BreakLength(std::u16string_view text, std::size_t fit);
    int TextWidth(std::u16string_view text);
    void PrintAddressList(const char16_t* label, const std::vector<std::u16string>& list, int valueX);
    void PrintLabelled(std::u16string_view label, std::u16string_view value, int valueX);

    HDC m_dc = nullptr;
    std::string m_device;
    int m_jobId = 0;
    bool m_documentEnded = false;
    TextJobFailure m_failure = TextJobFailure::None;
    std::string m_failureDetail;
    bool m_pageStarted = false;
    int m_pageCount = 0;

    HFONT m_font = nullptr;        // the regular font
    HFONT m_currentFont = nullptr; // the font that new pages select (bold in the header block)
    HGDIOBJ m_previousFont = nullptr;
    LOGFONTA m_logFont{};

    int m_leftX = 0;
    int m_rightX = 0;
    int m_topY = 0;
    int m_currentY = 0;
    int m_bottomY = 0;
    int m_footerX = 0;
    int m_footerY = 0;
    int m_lineHeight = 0;
    int m_tabWidth = 0;
};

} // namespace qv::printworker
