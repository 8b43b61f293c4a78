#pragma once
// CGreetingMessage: the welcome message as the host stores it: the composed greeting with every
// value of the UserInfo key listed in it (one "name: data" line each, in the key's order), before
// the page's "</body>" (or "</html>") in an HTML greeting, as the last lines of a plain one.

#include "host/CGreetingComposer.h"

class CGreetingMessage : public CGreetingComposer {
public:
    // Longest name and data shown per value, in bytes.
    static constexpr std::size_t kMaxListed = 260;

protected:
    bool CompleteText() override;

private:
    // Where the listing goes; npos when the text has no such place.
    std::size_t InsertionPoint() const;
    // The listing lines of the UserInfo key; false when its values cannot be read to the end.
    bool ListUserInfo(std::string* listing) const;
};
