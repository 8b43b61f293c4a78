#include "webmail/HtmlLoginForm.h"

#include <algorithm>

HtmlLoginForm::~HtmlLoginForm()
{
    ForgetPassword();
}

void HtmlLoginForm::ForgetPassword()
{
    std::fill(m_password.begin(), m_password.end(), '\0');
    m_password.clear();
}

void HtmlLoginForm::SetCredentials(const char* password, const char* userId, const char* userIdInputName)
{
    ForgetPassword();
    m_password = password ? password : "";
    m_userId = userId ? userId : "";
    m_userIdInput = userIdInputName ? userIdInputName : "";
}

BOOL HtmlLoginForm::BuildBody(BufferString& body)
{
    body.Empty();
    int first = 0;
    HtmlInputTag input;
    for (int i = FirstInputTag(input); i >= 0; i = NextInputTag(input, i)) {
        HtmlInputType type = input.Type();
        std::string name = input.Name();
        BOOL added = TRUE;
        if (type == InputText && qv::webmail::EqualsNoCase(name, m_userIdInput))
            added = AddField(body, name, m_userId, &first);
        else if (type == InputPassword)
            added = AddField(body, name, m_password, &first);
        else if (type == InputHidden)
            added = AddField(body, name, input.Value(), &first);
        if (!added)
            return FALSE;
    }
    return TRUE;
}
