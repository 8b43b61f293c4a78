#include "platform/print/Print_private.h"

namespace {
thread_local std::string t_errorText;
}

namespace qv::print {

std::string PrintErrorText()
{
    return t_errorText;
}

namespace detail {

void SetPrintError(DWORD code, const std::string& text)
{
    t_errorText = text;
    SetLastError(code);
}

} // namespace detail
} // namespace qv::print
