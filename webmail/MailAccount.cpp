#include "webmail/MailAccount.h"

#include "webmail/BufferString.h"

#include <algorithm>
#include <cstring>

namespace {

BOOL SetText(std::string& field, const char* text, const char* prefix = "")
{
    std::string value = std::string(prefix) + (text ? text : "");
    if (value.size() > MailAccount::kMaxText) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (value != field) {
        std::fill(field.begin(), field.end(), '\0');
        field = std::move(value);
    }
    return TRUE;
}

bool HasWebScheme(const char* text)
{
    using qv::webmail::StartsWithNoCase;
    return StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://");
}

} // namespace

MailAccount::~MailAccount()
{
    std::fill(m_password.begin(), m_password.end(), '\0');
}

BOOL MailAccount::Set(const char* user, const char* password, const char* server)
{
    BOOL ok = SetText(m_user, user);
    ok = SetText(m_password, password) && ok;
    if (!server) {
        m_server.clear();
        return FALSE;
    }
    return SetText(m_server, server, HasWebScheme(server) ? "" : "http://") && ok;
}
