#include "console/sheet/DwordSetting.h"

#include "console/sheet/SheetStrings.h"
#include "platform/resources/Resources.h"

#include <QLineEdit>

#include <cctype>
#include <cstdio>

namespace qv::console {

DWORD ReadDwordSetting(HKEY key, const char* valueName, DWORD def, QLineEdit* edit, DWORD minimum, DWORD maximum)
{
    DWORD type = 0;
    DWORD stored = 0;
    DWORD size = sizeof stored;
    DWORD value = def;
    if (RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof stored)
        value = stored < minimum ? minimum : stored > maximum ? maximum : stored;
    if (edit)
        edit->setText(QString::number(value));
    return value;
}

// Leading blanks and digits, as a decimal conversion reads them; what follows the digits is
// ignored. A number that does not fit a DWORD is refused rather than wrapped into the range.
bool ParseDwordEntry(const QString& text, DWORD* value)
{
    const std::string s = text.toStdString();
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        const bool negative = s[i] == '-';
        ++i;
        if (negative && i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
    }
    unsigned long long number = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        number = number * 10 + static_cast<unsigned>(s[i] - '0');
        if (number > 0xFFFFFFFFull)
            return false;
    }
    *value = static_cast<DWORD>(number);
    return true;
}

bool TakeDwordEntry(QLineEdit* edit, DWORD minimum, DWORD maximum, std::optional<DWORD>* value)
{
    value->reset();
    DWORD entry = 0;
    if (ParseDwordEntry(edit->text(), &entry) && entry >= minimum && entry <= maximum) {
        *value = entry;
        return true;
    }
    if (!edit->isEnabled())
        return true;
    char text[128];
    std::snprintf(text, sizeof text, "Please enter a value between %d and %d, inclusive.", static_cast<int>(minimum),
                  static_cast<int>(maximum));
    MessageBoxA(nullptr, text, SheetText(kStrSheetProductName).c_str(), MB_OK);
    edit->setFocus();
    return false;
}

} // namespace qv::console
