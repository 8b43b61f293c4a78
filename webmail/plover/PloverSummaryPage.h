#pragma once
// PloverSummaryPage: one message-list page of the Plover service and its message list (the
// page's first form): its unread messages with their links and ids, and the delete command for
// the messages taken from it.

#include "webmail/HtmlDocument.h"
#include "webmail/plover/PloverMessageList.h"

#include <set>
#include <string>
#include <vector>

class PloverSummaryPage : public HtmlDocument {
public:
    // Loads the page's text and its first form into the message list (a page without a form
    // has an empty list).
    BOOL Load(const void* bytes, int n) override;

    // The list form's action and the delete body for the messages ids names.
    virtual BOOL DeleteRequest(const std::set<std::string>& ids, std::string& action, BufferString& body);
    // The link and id of the first or next unread message row (rows without a link are passed
    // over); -1 at the end.
    virtual int FirstMessage(std::string& href, std::string& id);
    virtual int NextMessage(std::string& href, std::string& id, int i);

    // Whether a message row of the list (read or unread) holds that id.
    bool Lists(const std::string& id);
    // The ids of the message rows, read or unread, in order.
    std::vector<std::string> ListedIds();

    PloverMessageList& List() { return m_list; }

private:
    int MessageFrom(std::string& href, std::string& id, int i);

    PloverMessageList m_list;
};
