#pragma once
// DeleteForm: a message page's delete form, submitted as a browser submits it with its first
// submit button: every hidden input as name=value and that button's name=value, in page
// order; inputs after the button are left out.

#include "webmail/HtmlFormElement.h"

class DeleteForm : public HtmlFormElement {
public:
    // FALSE when out of memory.
    BOOL BuildBody(BufferString& body);
};
