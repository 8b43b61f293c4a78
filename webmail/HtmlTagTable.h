#pragma once
// HtmlTagTable: the tag names the HTML page model knows and their ids. Names are looked up
// without regard to case; a name that is not in the table, and the empty name, get TagUnknown.
// "b" and "bold" share TagBold, "i" and "italic" share TagItalic.

#include <string_view>

enum HtmlTagId : int {
    TagForm = 0, TagHtml = 1, TagHead = 2, TagTitle = 3, TagBase = 4, TagFrameset = 5, TagFrame = 6,
    TagIsindex = 7, TagLink = 8, TagMeta = 9, TagNextid = 10, TagBody = 11, TagH1 = 12, TagH2 = 13,
    TagH3 = 14, TagH4 = 15, TagH5 = 16, TagH6 = 17, TagP = 18, TagPre = 19, TagXmp = 20, TagListing = 21,
    TagAddress = 22, TagBlockquote = 23, TagUl = 24, TagLi = 25, TagOl = 26, TagDir = 27, TagMenu = 28,
    TagDl = 29, TagDt = 30, TagDd = 31, TagCite = 32, TagCode = 33, TagEm = 34, TagKbd = 35, TagSamp = 36,
    TagStrong = 37, TagVar = 38, TagBold = 39, TagItalic = 40, TagTt = 41, TagAnchor = 42, TagBr = 43,
    TagHr = 44, TagImg = 45, TagComment = 46, TagInput = 47, TagTable = 48, TagTd = 49, TagTr = 50,
    TagTh = 51, TagUnknown = 52, TagScript = 53, TagSelect = 54, TagDiv = 55,
};

namespace HtmlTagTable {

HtmlTagId Lookup(std::string_view name);
// The first name of an id ("b" for TagBold); "" for TagUnknown or an id outside the table.
std::string_view Name(int id);

} // namespace HtmlTagTable
