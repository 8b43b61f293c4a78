#include "parser/ParameterValues.h"

#include "charstring/AsciiText.h"
#include "charstring/DLinkedList.h"
#include "parser/CParameter.h"
#include "parser/HeaderTextEncoding.h"
#include "parser/ParserText.h"
#include "parser/TransferDecoders.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <strings.h>

namespace {

// Sections above this number are dropped: no real value has that many, and the join stays small.
constexpr long kMaxSection = 999;

// An attribute name split into its RFC 2231 marks.
struct NameParts {
    std::string base;
    std::optional<long> section; // "*N"
    bool extended = false;       // a trailing "*": charset and percent escapes
};

NameParts SplitName(std::string_view name)
{
    NameParts parts;
    if (name.size() > 1 && name.back() == '*') {
        parts.extended = true;
        name.remove_suffix(1);
    }
    const std::size_t star = name.rfind('*');
    if (star != std::string_view::npos && star > 0 && star + 1 < name.size() && star + 5 > name.size()) {
        const std::string_view digits = name.substr(star + 1);
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            parts.section = std::stol(std::string(digits));
            name = name.substr(0, star);
        }
    }
    parts.base = name;
    return parts;
}

struct Section {
    long number;
    bool extended;
    std::string value;
};

// Everything given for one attribute.
struct Attribute {
    std::string name;
    std::optional<std::string> plain;
    std::vector<Section> sections; // the unsectioned extended form counts as section 0
};

// The value of the extended forms: the sections in number order (the first of each number),
// percent escapes decoded in the extended ones, converted from the charset that the first
// section names ("charset'language'" in front of its value).
std::string ExtendedValue(std::vector<Section> sections)
{
    std::stable_sort(sections.begin(), sections.end(),
                     [](const Section& a, const Section& b) { return a.number < b.number; });
    std::string charset;
    std::string bytes;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (i > 0 && sections[i].number == sections[i - 1].number)
            continue;
        std::string_view value = sections[i].value;
        if (i == 0 && sections[i].extended) {
            const std::size_t first = value.find('\'');
            const std::size_t second = first == std::string_view::npos ? first : value.find('\'', first + 1);
            if (second != std::string_view::npos) {
                charset = value.substr(0, first);
                value.remove_prefix(second + 1);
            }
        }
        bytes += sections[i].extended ? qv::text::PercentDecoded(value) : std::string(value);
    }
    if (!charset.empty()) {
        if (std::optional<std::string> text = CharsetTextToUtf8(charset, bytes))
            return *text;
    }
    return HeaderBytesToUtf8(bytes);
}

std::vector<Attribute> GroupByAttribute(const RawParameterList& raw)
{
    std::vector<Attribute> attributes;
    for (const RawParameter& pair : raw) {
        NameParts parts = SplitName(pair.name);
        auto found = std::find_if(attributes.begin(), attributes.end(), [&](const Attribute& a) {
            return strcasecmp(a.name.c_str(), parts.base.c_str()) == 0;
        });
        if (found == attributes.end()) {
            attributes.push_back({parts.base, std::nullopt, {}});
            found = attributes.end() - 1;
        }
        if (parts.section || parts.extended) {
            const long number = parts.section.value_or(0);
            if (number <= kMaxSection)
                found->sections.push_back({number, parts.extended, pair.value});
        } else if (!found->plain) {
            found->plain = pair.value;
        }
    }
    return attributes;
}

} // namespace

DLinkedList* BuildParameters(const RawParameterList* raw)
{
    if (!raw || raw->empty())
        return nullptr;
    DLinkedList* list = nullptr;
    for (const Attribute& attribute : GroupByAttribute(*raw)) {
        const std::string value =
            attribute.sections.empty() ? HeaderBytesToUtf8(*attribute.plain) : ExtendedValue(attribute.sections);
        auto* parameter = new CParameter(CParameter::AttributeFromName(attribute.name.c_str()), NewText(value));
        if (!list)
            list = new DLinkedList;
        if (!list->InsertLast(parameter))
            delete parameter;
    }
    return list;
}
