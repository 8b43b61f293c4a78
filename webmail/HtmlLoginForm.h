#pragma once
// HtmlLoginForm: a service's log-on form, filled with the account's user id and password.
// The body holds the password, so it is sent and never logged; the object forgets the password
// (overwriting it) when it is destroyed or given new credentials.

#include "webmail/HtmlFormElement.h"

#include <string>

class HtmlLoginForm : public HtmlFormElement {
public:
    ~HtmlLoginForm() override;

    virtual void SetCredentials(const char* password, const char* userId, const char* userIdInputName);
    // The form's input tags in order: the text input named like the user-id input (without case)
    // gives name=user id, every password input name=password, every hidden input name=value;
    // the others are left out. FALSE when out of memory.
    virtual BOOL BuildBody(BufferString& body);

protected:
    const std::string& Password() const { return m_password; }
    const std::string& UserId() const { return m_userId; }
    const std::string& UserIdInputName() const { return m_userIdInput; }

private:
    void ForgetPassword();

    std::string m_password;
    std::string m_userId;
    std::string m_userIdInput;
};
