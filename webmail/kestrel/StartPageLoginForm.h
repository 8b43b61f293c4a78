#pragma once
// StartPageLoginForm: the log-on form of the Yahoo service's start page (its action holds
// "/config/login"; the user id goes into the text input "login").

#include "webmail/HtmlLoginForm.h"

class StartPageLoginForm : public HtmlLoginForm {};
