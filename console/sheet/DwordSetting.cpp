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

bool ParseDwordEntry(const QString& text, DWORD* value)
{
    const std::string s = text.trimmed().toStdString();
    if (s.empty())
        return false;
    unsigned long long number = 0;
    for (const char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        number = number * 10 + static_cast<unsigned>(c - '0');
        if (number > 0xFFFFFFFFull)
            return false;
    }
    *value = static_cast<DWORD>(number);
    return true;
}

bool TakeDwordEntry(QLineEdit* edit, DWORD minimum, DWORD maximum, std::optional<DWORD>* value, const char* field)
{
    value->reset();
    DWORD entry = 0;
    if (ParseDwordEntry(edit->text(), &entry) && entry >= minimum && entry <= maximum) {
        *value = entry;
        return true;
    }
    if (!edit->isEnabled())
        return true;
    std::string text;
    if (field) {
        const QString typed = edit->text().trimmed();
        text = typed.isEmpty() ? std::string(field) + " is empty. "
                               : std::string(field) + " cannot be \"" + typed.toStdString() + "\". ";
    }
    char range[128];
    std::snprintf(range, sizeof range, "Please enter a value between %d and %d, inclusive.", static_cast<int>(minimum),
                  static_cast<int>(maximum));
    text += range;
    MessageBoxA(nullptr, text.c_str(), SheetText(kStrSheetProductName).c_str(), MB_OK);
    edit->setFocus();
    return false;
}

} // namespace qv::console
