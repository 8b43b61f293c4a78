#pragma once
// Reading back what the printing layer drew: the words of a PDF page with their boxes, in
// points from the paper's top left corner (pdftotext -bbox).

#include <string>
#include <vector>

namespace qv::test::print {

struct PdfWord {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

// The words of every page, in reading order; empty when the file cannot be read.
std::vector<PdfWord> PdfWords(const std::string& path);

} // namespace qv::test::print
