#include "webmail/osprey/OspreyLoginForm.h"

#include "webmail/HtmlDocument.h"

#include <string>

namespace {

constexpr const char* kFormName = "passwordform";

} // namespace

BOOL OspreyLoginForm::BuildBody(BufferString& body)
{
    body.Empty();
    int first = 0;
    bool radioTaken = false;
    HtmlInputTag input;
    for (int i = FirstInputTag(input); i >= 0; i = NextInputTag(input, i)) {
        HtmlInputType type = input.Type();
        std::string name = input.Name();
        BOOL added = TRUE;
        if (type == InputText && qv::webmail::EqualsNoCase(name, UserIdInputName())) {
            m_log.Verbose("Substituting User ID");
            added = AddField(body, name, UserId(), &first);
        } else if (type == InputPassword) {
            m_log.Verbose("Substituting password");
            added = AddField(body, name, Password(), &first);
        } else if (type == InputRadio && !radioTaken) {
            m_log.Verbose("\"Clicking\" a radio button to choose the default.");
            radioTaken = true;
            Radios().CheckByValue(input.Value().c_str());
            added = AddField(body, name, input.Value(), &first);
        } else if (type == InputHidden || type == InputSubmit) {
            added = AddField(body, name, input.Value(), &first);
        }
        if (!added)
            return FALSE;
    }
    return body.IsEmpty() ? FALSE : TRUE;
}

bool OspreyLoginForm::ShowsUser(std::string_view userId, std::string_view mailDomain) const
{
    std::string shown = "<b>&lt;" + std::string(userId) + "@" + std::string(mailDomain) + "&gt;</b>";
    return View().find(shown) != std::string_view::npos;
}

BOOL OspreyLoginForm::FindChangeUserLink(HtmlLinkElement& link) const
{
    for (int l = FirstLink(link); l >= 0; l = NextLink(link, l)) {
        std::string_view text = link.View();
        std::size_t change = text.find("Change");
        if (change != std::string_view::npos && text.find("User", change + 6) != std::string_view::npos)
            return TRUE;
    }
    return FALSE;
}

BOOL OspreyLoginForm::FindIn(HtmlDocument& doc, OspreyLoginForm& form)
{
    for (int f = doc.FirstForm(form); f >= 0; f = doc.NextForm(form, f)) {
        if (qv::webmail::EqualsNoCase(form.Name(), kFormName))
            return TRUE;
    }
    return FALSE;
}
