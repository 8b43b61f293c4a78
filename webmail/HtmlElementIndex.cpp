// HtmlElement::BuildIndexes: the tag and element indexes of an element's text.
//
// Pairing start and end tags is done in two linear passes rather than by scanning forward from
// every start tag, so a page with many unclosed tags costs no more than a well-formed one:
//   - items whose end tag may be left out (li, dt, dd, td, tr, th) end at the nearest of: the
//     next start tag of their kind, the end tag of their container, or their own end tag; a
//     backward pass knows the next position of each;
//   - every other element ends at the end tag of its kind that closes it, nested elements of
//     the same kind counted: a forward pass keeps a stack of open start tags per kind.
// Comments and unknown tags are never paired.

#include "webmail/HtmlElement.h"

#include <array>
#include <climits>
#include <vector>

namespace {

constexpr int kIdCount = TagDiv + 1;
constexpr int kNone = INT_MAX;

bool IsItem(int id)
{
    return id == TagLi || id == TagDt || id == TagDd || id == TagTd || id == TagTr || id == TagTh;
}

bool IsPaired(int id)
{
    return id != TagComment && id != TagUnknown && id >= 0 && id < kIdCount;
}

// The container whose end tag also ends an item (and a second one for li).
std::array<int, 2> ContainersOf(int id)
{
    switch (id) {
    case TagLi: return {TagUl, TagOl};
    case TagDt:
    case TagDd: return {TagDl, -1};
    default: return {TagTable, -1};
    }
}

// Every tag of the text, start or end, in order.
std::vector<HtmlTagEntry> ScanTags(std::string_view text)
{
    std::vector<HtmlTagEntry> tags;
    HtmlTag tag;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
        if (!tag.Parse(text.substr(at)))
            break;
        tags.push_back({tag.IsClosing(), tag.Id(), static_cast<int>(at), tag.TagText().Length()});
        at += static_cast<std::size_t>(tag.TagText().Length());
    }
    return tags;
}

// The end offset of every item element (kNone when it has none).
void PairItems(const std::vector<HtmlTagEntry>& tags, std::vector<int>& ends)
{
    std::array<int, kIdCount> nextStart, nextEnd;
    nextStart.fill(kNone);
    nextEnd.fill(kNone);
    for (int i = static_cast<int>(tags.size()) - 1; i >= 0; --i) {
        const HtmlTagEntry& tag = tags[static_cast<std::size_t>(i)];
        if (!tag.closing && IsItem(tag.id)) {
            int before = nextStart[tag.id]; // ends at the start of the tag that ends it
            for (int container : ContainersOf(tag.id)) {
                if (container >= 0)
                    before = std::min(before, nextEnd[container]);
            }
            int own = nextEnd[tag.id]; // ends after its own end tag
            if (own < before)
                ends[static_cast<std::size_t>(i)] = tags[static_cast<std::size_t>(own)].offset +
                                                    tags[static_cast<std::size_t>(own)].length;
            else if (before != kNone)
                ends[static_cast<std::size_t>(i)] = tags[static_cast<std::size_t>(before)].offset;
        }
        if (tag.id >= 0 && tag.id < kIdCount)
            (tag.closing ? nextEnd : nextStart)[tag.id] = i;
    }
}

void PairNested(const std::vector<HtmlTagEntry>& tags, std::vector<int>& ends)
{
    std::array<std::vector<int>, kIdCount> open;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const HtmlTagEntry& tag = tags[i];
        if (!IsPaired(tag.id) || IsItem(tag.id))
            continue;
        std::vector<int>& stack = open[tag.id];
        if (!tag.closing) {
            stack.push_back(static_cast<int>(i));
        } else if (!stack.empty()) {
            ends[static_cast<std::size_t>(stack.back())] = tag.offset + tag.length;
            stack.pop_back();
        }
    }
}

} // namespace

void HtmlElement::BuildIndexes()
{
    std::vector<HtmlTagEntry> tags = ScanTags(View());
    std::vector<int> ends(tags.size(), kNone);
    PairItems(tags, ends);
    PairNested(tags, ends);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const HtmlTagEntry& tag = tags[i];
        if (tag.closing)
            continue;
        m_tags.Add(tag);
        if (ends[i] != kNone && IsPaired(tag.id))
            m_elements.Add({false, tag.id, tag.offset, ends[i] - tag.offset});
    }
}
