#include "platform/print/tests/PdfPages.h"

#include "platform/testsupport/TestSupport.h"

#include <regex>

namespace qv::test::print {

std::vector<PdfWord> PdfWords(const std::string& path)
{
    std::string html;
    if (RunProgram({"pdftotext", "-q", "-bbox", "-enc", "UTF-8", path, "-"}, {}, &html) != 0)
        return {};
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        words.push_back({m[5].str(), std::stod(m[1].str()), std::stod(m[2].str()), std::stod(m[3].str()),
                         std::stod(m[4].str())});
    }
    return words;
}

} // namespace qv::test::print
