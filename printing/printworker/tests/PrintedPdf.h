#pragma once
// Reading back what the text page printer drew: the lines of one page of a PDF with their
// positions, and the page geometry of the printer in PDF points.

#include <string>
#include <vector>

namespace qv::printworker::test {

struct PdfLineWord {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

struct PdfLine {
    double y = 0; // top of the line, in points from the paper's top edge
    std::vector<PdfLineWord> words;
    double XMin() const { return words.front().xMin; }
    double XMax() const { return words.back().xMax; }
    // The words joined by single blanks.
    std::string Text() const;
};

// The lines of one page (from 1), top to bottom; words on one line are left to right.
std::vector<PdfLine> PdfPageLines(const std::string& path, int page);

// The text of each page (pdftotext), without the final form feed.
std::vector<std::string> PdfPageTexts(const std::string& path);

// Splits text into its lines, dropping empty ones.
std::vector<std::string> NonEmptyLines(const std::string& text);

// The printer's printable area in points, from a device context of the printer.
struct PageGeometry {
    int dpi = 0;
    int horzRes = 0;
    int vertRes = 0;
    double offsetXPt = 0; // paper edge to printable area
    double offsetYPt = 0;
    // A device x (or y) in points from the paper's edge.
    double XPt(int x) const { return offsetXPt + x * 72.0 / dpi; }
    double YPt(int y) const { return offsetYPt + y * 72.0 / dpi; }
};
PageGeometry PrinterGeometry(const char* printer);

// The lines of every page of a PDF as pdftotext lays them out, blanks runs made one, without the
// "Page n" footers and empty lines.
std::vector<std::string> BodyTextLines(const std::string& pdfPath);

// Checks lines made from paragraphs "P<k>" + k ideographs + mark + more ideographs (see
// JapaneseParagraphs): the mark never begins (or, for an opening mark, never ends) a line, no
// character is lost, and the rule moved at least one break.
void ExpectJapaneseWrap(const std::vector<std::string>& lines, const std::string& mark, bool opening);
// The paragraphs for ExpectJapaneseWrap: marker lines "P<k>" and the text lines, k from 35 to 65.
std::vector<std::string> JapaneseParagraphs(const std::string& mark);

} // namespace qv::printworker::test
