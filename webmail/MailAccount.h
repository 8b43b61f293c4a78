#pragma once
// MailAccount: the account a mail check works on: the service's start URL (the server text with
// "http://" in front unless it begins with "http://" or "https://", without regard to case), the
// user id and the password. Each text holds at most kMaxText characters; a longer one is refused.

#include "platform/wintypes.h"

#include <string>

class MailAccount {
public:
    static constexpr std::size_t kMaxText = 259;

    ~MailAccount();

    // Sets user, password and server in this order; a null text empties its field. FALSE with
    // ERROR_INVALID_PARAMETER for a text above kMaxText characters (that field keeps its old
    // text) and FALSE for a null server.
    BOOL Set(const char* user, const char* password, const char* server);

    const char* Server() const { return m_server.c_str(); }
    const char* User() const { return m_user.c_str(); }
    const char* Password() const { return m_password.c_str(); }

private:
    std::string m_server;
    std::string m_password;
    std::string m_user;
};
