#include "console/CQuotedPathEdit.h"

#include <algorithm>
#include <cstring>

int CQuotedPathEdit::GetText(char* buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    std::string text = this->text().toStdString();
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    const int length = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
    return length;
}

std::string CQuotedPathEdit::GetText() const
{
    std::string text = this->text().toStdString();
    const std::size_t first = text.find_first_not_of('"');
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of('"');
    return text.substr(first, last - first + 1);
}
