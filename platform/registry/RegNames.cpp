#include "platform/registry/RegNames.h"

#include <algorithm>

namespace qv::registry {

namespace {

char Fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool NameEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

bool NameLess(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(Fold(a[i]));
        const auto y = static_cast<unsigned char>(Fold(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

std::vector<std::string> SplitKeyPath(std::string_view path)
{
    std::vector<std::string> names;
    while (!path.empty()) {
        const std::size_t cut = path.find('\\');
        std::string_view name = path.substr(0, cut);
        if (!name.empty())
            names.emplace_back(name);
        if (cut == std::string_view::npos)
            break;
        path.remove_prefix(cut + 1);
    }
    return names;
}

bool StorableName(std::string_view name)
{
    return name.find_first_of("\r\n") == std::string_view::npos;
}

std::optional<std::string_view> CanonicalRootName(std::string_view name)
{
    static constexpr std::array<std::string_view, 4> kShort = {"HKCR", "HKCU", "HKLM", "HKU"};
    for (std::size_t i = 0; i < kRootNames.size(); ++i)
        if (NameEquals(name, kRootNames[i]) || NameEquals(name, kShort[i]))
            return kRootNames[i];
    return std::nullopt;
}

} // namespace qv::registry
