#include "printing/printworker/tests/PrintedPdf.h"

#include "platform/print/Print.h"
#include "platform/print/tests/KeptJobs.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <regex>
#include <sstream>

namespace qv::printworker::test {

std::string PdfLine::Text() const
{
    std::string text;
    for (const PdfLineWord& w : words)
        text += (text.empty() ? "" : " ") + w.text;
    return text;
}

std::vector<PdfLine> PdfPageLines(const std::string& path, int page)
{
    std::string html;
    const std::string number = std::to_string(page);
    if (qv::test::RunProgram({"pdftotext", "-q", "-bbox", "-enc", "UTF-8", "-f", number, "-l", number, path, "-"}, {},
                             &html) != 0)
        return {};
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<PdfLineWord> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        words.push_back({m[5].str(), std::stod(m[1].str()), std::stod(m[2].str()), std::stod(m[3].str()),
                         std::stod(m[4].str())});
    }
    std::stable_sort(words.begin(), words.end(), [](const PdfLineWord& a, const PdfLineWord& b) {
        if (std::fabs(a.yMin - b.yMin) > 1.0)
            return a.yMin < b.yMin;
        return a.xMin < b.xMin;
    });
    std::vector<PdfLine> lines;
    for (const PdfLineWord& w : words) {
        if (lines.empty() || std::fabs(lines.back().y - w.yMin) > 1.0)
            lines.push_back(PdfLine{w.yMin, {}});
        lines.back().words.push_back(w);
    }
    return lines;
}

std::vector<std::string> PdfPageTexts(const std::string& path)
{
    std::string text = qv::test::print::PdfText(path);
    std::vector<std::string> pages;
    std::size_t start = 0;
    for (std::size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1)
        pages.push_back(text.substr(start, ff - start));
    if (start < text.size() && text.find_first_not_of("\n", start) != std::string::npos)
        pages.push_back(text.substr(start));
    return pages;
}

std::vector<std::string> NonEmptyLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

PageGeometry PrinterGeometry(const char* printer)
{
    PageGeometry g;
    HDC dc = CreateDCA("WINSPOOL", printer, nullptr, nullptr);
    if (!dc)
        return g;
    g.dpi = GetDeviceCaps(dc, LOGPIXELSX);
    g.horzRes = GetDeviceCaps(dc, HORZRES);
    g.vertRes = GetDeviceCaps(dc, VERTRES);
    g.offsetXPt = GetDeviceCaps(dc, PHYSICALOFFSETX) * 72.0 / g.dpi;
    g.offsetYPt = GetDeviceCaps(dc, PHYSICALOFFSETY) * 72.0 / g.dpi;
    DeleteDC(dc);
    return g;
}

std::vector<std::string> BodyTextLines(const std::string& pdfPath)
{
    // The layout mode keeps a label and its value on one line; runs of blanks become one.
    const std::string text = qv::test::print::PdfText(pdfPath, true);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string raw; std::getline(in, raw);) {
        std::string line;
        for (char c : raw) {
            if (c == '\f')
                continue;
            if (c == ' ' && (line.empty() || line.back() == ' '))
                continue;
            line += c;
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (line.empty() || line.rfind("Page ", 0) == 0)
            continue;
        lines.push_back(line);
    }
    return lines;
}

namespace {

const std::string kIdeograph = "漢";
constexpr int kFirstK = 35;
constexpr int kLastK = 65;
constexpr int kTail = 25;

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

std::vector<std::string> JapaneseParagraphs(const std::string& mark)
{
    std::vector<std::string> lines;
    for (int k = kFirstK; k <= kLastK; ++k) {
        lines.push_back(std::string("P").append(std::to_string(k)));
        lines.push_back(Repeat(kIdeograph, k) + mark + Repeat(kIdeograph, kTail));
    }
    return lines;
}

void ExpectJapaneseWrap(const std::vector<std::string>& lines, const std::string& mark, bool opening)
{
    bool movedBreak = false;
    int paragraphs = 0;
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        if (lines[i][0] != 'P' || !std::isdigit(static_cast<unsigned char>(lines[i][1])))
            continue;
        ++paragraphs;
        const int k = std::atoi(lines[i].c_str() + 1);
        const std::string& first = lines[i + 1];
        const std::string& second = lines[i + 2];
        ASSERT_NE(second[0], 'P') << "paragraph " << k << " wrapped";
        EXPECT_EQ(first + second, Repeat(kIdeograph, k) + mark + Repeat(kIdeograph, kTail)) << k;
        if (opening) {
            EXPECT_FALSE(first.size() >= mark.size() && first.compare(first.size() - mark.size(), mark.size(), mark) == 0)
                << mark << " ends line " << k;
            movedBreak |= second.rfind(mark, 0) == 0;
        } else {
            EXPECT_NE(second.rfind(mark, 0), 0u) << mark << " begins line " << k;
            movedBreak |= second.rfind(kIdeograph + mark, 0) == 0;
        }
    }
    EXPECT_EQ(paragraphs, kLastK - kFirstK + 1);
    EXPECT_TRUE(movedBreak) << "some paragraph needed the rule for " << mark;
}

} // namespace qv::printworker::test
