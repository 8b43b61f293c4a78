// CharString: formatting, string resources and message boxes.
#include "charstring/CharString.h"

#include "charstring/WinFormat_private.h"

#include "platform/resources/Resources.h"

int CharString::sprintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = vsprintf(format, args);
    va_end(args);
    return result;
}

int CharString::vsprintf(const char* format, va_list args)
{
    if (!format)
        return 0;
    char work[kFormatLimit + 1];
    qv::charstring::FormatWin(work, kFormatLimit, format, args);
    return CopyFrom(work);
}

int CharString::LoadStringResource(HINSTANCE module, UINT id)
{
    // String resources hold at most 255 bytes.
    char text[256];
    if (::LoadStringA(module, id, text, static_cast<int>(sizeof text)) <= 0 || text[0] == '\0')
        return 0;
    return CopyFrom(text);
}

int CharString::MessageBoxA(const char* caption, UINT type) const
{
    return ::MessageBoxA(nullptr, m_buffer ? m_buffer : "", caption ? caption : "", type);
}

int CharString::MessageBoxA(UINT type) const
{
    return MessageBoxA("", type);
}

int CharString::QuestionBox() const
{
    CharString question(*this);
    question.Append('?');
    return ::MessageBoxA(nullptr, question.m_buffer ? question.m_buffer : "?", "", MB_YESNO) == IDYES ? 1 : 0;
}
