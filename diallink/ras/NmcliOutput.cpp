#include "diallink/ras/NmcliOutput.h"

namespace qv::ras {

std::vector<std::string> SplitTerseLine(std::string_view line)
{
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            fields.back() += line[++i];
        } else if (c == ':') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::vector<std::string_view> OutputLines(std::string_view output)
{
    std::vector<std::string_view> lines;
    while (!output.empty()) {
        std::size_t end = output.find('\n');
        std::string_view line = output.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        output.remove_prefix(end + 1);
    }
    return lines;
}

unsigned long LeadingNumber(std::string_view value, unsigned long fallback)
{
    std::size_t i = 0;
    while (i < value.size() && value[i] == ' ')
        ++i;
    if (i == value.size() || value[i] < '0' || value[i] > '9')
        return fallback;
    unsigned long number = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        number = number * 10 + static_cast<unsigned long>(value[i] - '0');
    return number;
}

} // namespace qv::ras
