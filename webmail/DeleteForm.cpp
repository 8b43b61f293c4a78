#include "webmail/DeleteForm.h"

BOOL DeleteForm::BuildBody(BufferString& body)
{
    body.Empty();
    int first = 0;
    HtmlInputTag input;
    for (int i = FirstInputTag(input); i >= 0; i = NextInputTag(input, i)) {
        HtmlInputType type = input.Type();
        if (type != InputHidden && type != InputSubmit)
            continue;
        if (!AddField(body, input.Name(), input.Value(), &first))
            return FALSE;
        if (type == InputSubmit)
            break;
    }
    return TRUE;
}
