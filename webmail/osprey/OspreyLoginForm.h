#pragma once
// OspreyLoginForm: the log-on form of the Hotmail service (the form named "passwordform"), with
// the body the service expects: the user id, the password, the default choice of its radio
// group, and its hidden and submit inputs. The body holds the password: it is sent, never
// logged.

#include "webmail/HtmlElements.h"
#include "webmail/HtmlDocument.h"
#include "webmail/HtmlLoginForm.h"

#include <string_view>

class OspreyLoginForm : public HtmlLoginForm {
public:
    // The form's input tags in order: the text input named like the user-id input (without
    // case) gives name=user id, every password input name=password, the first radio input alone
    // name=value (it becomes the group's checked input), every hidden and submit input
    // name=value; the others are left out. TRUE when the body is not empty.
    BOOL BuildBody(BufferString& body) override;

    // The form already shows this account's user: its text holds "<b>&lt;", the user id, "@",
    // the mail domain and "&gt;</b>" (with case).
    bool ShowsUser(std::string_view userId, std::string_view mailDomain) const;
    // The first link element of the form whose text holds "Change" and, after it, "User";
    // FALSE when there is none.
    BOOL FindChangeUserLink(HtmlLinkElement& link) const;

    // The first form of doc named "passwordform" (without case) into form; FALSE without one.
    static BOOL FindIn(HtmlDocument& doc, OspreyLoginForm& form);
};
