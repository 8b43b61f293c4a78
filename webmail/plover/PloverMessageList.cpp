#include "webmail/plover/PloverMessageList.h"

namespace {

constexpr const char* kMessageBox = "Mid";
constexpr const char* kDeleteCommand = "Delete";
constexpr const char* kConfirmed = "yes";

bool IsMessageBox(const HtmlInputTag& input)
{
    return input.Type() == InputCheckbox && qv::webmail::EqualsNoCase(input.Name(), kMessageBox);
}

} // namespace

BOOL PloverMessageList::Load(const void* bytes, int n)
{
    m_tableLoaded = false;
    m_table.LoadText(nullptr);
    return HtmlFormElement::Load(bytes, n);
}

BOOL PloverMessageList::FindTable()
{
    if (m_tableLoaded)
        return TRUE;
    for (int t = FirstTable(m_table); t >= 0; t = NextTable(m_table, t)) {
        HtmlRowElement row;
        for (int r = m_table.FirstRow(row); r >= 0; r = m_table.NextRow(row, r)) {
            if (IsMessageRow(row)) {
                m_tableLoaded = true;
                return TRUE;
            }
        }
    }
    m_table.LoadText(nullptr);
    return FALSE;
}

bool PloverMessageList::IsMessageRow(const HtmlRowElement& row)
{
    HtmlInputTag input;
    for (int i = row.FirstInputTag(input); i >= 0; i = row.NextInputTag(input, i)) {
        if (IsMessageBox(input))
            return true;
    }
    return false;
}

bool PloverMessageList::IsUnread(const HtmlRowElement& row)
{
    return row.FindTag(TagBold) >= 0;
}

int PloverMessageList::MessageRowFrom(HtmlRowElement& row, int i)
{
    if (!FindTable())
        return -1;
    for (int r = i < 0 ? m_table.FirstRow(row) : m_table.NextRow(row, i); r >= 0; r = m_table.NextRow(row, r)) {
        if (IsMessageRow(row))
            return r;
    }
    return -1;
}

int PloverMessageList::UnreadRowFrom(HtmlRowElement& row, int i)
{
    for (int r = MessageRowFrom(row, i); r >= 0; r = MessageRowFrom(row, r)) {
        if (IsUnread(row))
            return r;
    }
    return -1;
}

int PloverMessageList::FirstMessageRow(HtmlRowElement& row) { return MessageRowFrom(row, -1); }
int PloverMessageList::NextMessageRow(HtmlRowElement& row, int i) { return MessageRowFrom(row, i); }
int PloverMessageList::FirstUnreadRow(HtmlRowElement& row) { return UnreadRowFrom(row, -1); }
int PloverMessageList::NextUnreadRow(HtmlRowElement& row, int i) { return UnreadRowFrom(row, i); }

bool PloverMessageList::IsEmpty()
{
    HtmlRowElement row;
    return FirstMessageRow(row) < 0;
}

BOOL PloverMessageList::ReadLink(const HtmlRowElement& row, std::string& href)
{
    HtmlLinkElement link;
    if (row.FirstLink(link) < 0 || !link.HasHref())
        return FALSE;
    href = link.Href();
    return TRUE;
}

std::string PloverMessageList::MessageId(const HtmlRowElement& row)
{
    HtmlInputTag input;
    for (int i = row.FirstInputTag(input); i >= 0; i = row.NextInputTag(input, i)) {
        if (IsMessageBox(input))
            return input.Value();
    }
    return {};
}

BOOL PloverMessageList::BuildDeleteBody(BufferString& body, const std::set<std::string>& ids) const
{
    body.Empty();
    int first = 0;
    // A "Delete" button, wherever it stands, is the command; a "Delete" submit input only
    // without one.
    bool commandTaken = false;
    bool hasButton = false;
    HtmlInputTag input;
    for (int i = FirstInputTag(input); i >= 0 && !hasButton; i = NextInputTag(input, i))
        hasButton = input.Type() == InputButton && qv::webmail::EqualsNoCase(input.Value(), kDeleteCommand);
    for (int i = 0; i < Tags().Count(); ++i) {
        const HtmlTagEntry* entry = Tags().At(i);
        if (entry->closing || (entry->id != TagInput && entry->id != TagSelect))
            continue;
        HtmlInputTag tag;
        if (!GetTag(i, tag))
            continue;
        BOOL added = TRUE;
        if (entry->id == TagSelect) {
            added = AddField(body, tag.Name(), "", &first);
        } else if (IsMessageBox(tag)) {
            if (ids.count(tag.Value()))
                added = AddField(body, tag.Name(), tag.Value(), &first);
        } else if (!commandTaken && tag.Type() == InputButton && qv::webmail::EqualsNoCase(tag.Value(), kDeleteCommand)) {
            // The button's script confirms the command in the hidden input after it.
            commandTaken = true;
            HtmlInputTag next;
            const HtmlTagEntry* following = Tags().At(i + 1);
            if (following && following->id == TagInput && !following->closing && GetTag(i + 1, next) &&
                next.Type() == InputHidden)
                added = AddField(body, next.Name(), kConfirmed, &first);
        } else if (!commandTaken && !hasButton && tag.Type() == InputSubmit && qv::webmail::EqualsNoCase(tag.Value(), kDeleteCommand)) {
            commandTaken = true;
            added = AddField(body, tag.Name(), tag.Value(), &first);
        }
        if (!added)
            return FALSE;
    }
    return TRUE;
}
