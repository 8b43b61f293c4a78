// LoadCountryCombo and LoadAccessCombo: the installer's two lists.

#include "install/setupassist/ComboBox.h"
#include "install/setupassist/SetupAssist.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"

#include <span>

namespace {

constexpr const char* kCaption = "SetupAssist Message";

constexpr const char* kCountries[] = {
    "United States", "Argentina", "Australia", "Bulgaria", "Canada", "Czech Republic", "Denmark", "Estonia",
    "Finland", "France", "Germany", "Greece", "Hong Kong", "Hungary", "India", "Indonesia", "Israel", "Italy",
    "Lithuania", "Malaysia", "Netherlands", "New Zealand", "Norway", "Pakistan", "Poland", "Portugal",
    "Russian Federation", "Singapore", "Slovenia", "South Africa", "South Korea", "Spain", "Sri Lanka", "Sweden",
    "Switzerland", "Turkey", "Ukraine", "United Arab Emirates", "United Kingdom", "<other>"};

constexpr const char* kAccessTypes[] = {"Home", "Work", "Mobile", "School", "Other"};

LRESULT AddString(HWND combo, const char* text)
{
    return SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// Adds the items in order; only the last one's result is checked (an earlier failure shows in the
// list). Then selects selection. A failed last item: the warning box, and 0.
int FillList(HWND combo, std::span<const char* const> items, const char* selection, const char* failureText)
{
    LRESULT last = CB_ERR;
    for (const char* item : items)
        last = AddString(combo, item);
    if (last == CB_ERR || last == CB_ERRSPACE) {
        MessageBoxA(nullptr, failureText, kCaption, MB_OK | MB_ICONWARNING);
        return 0;
    }
    SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(selection));
    return 1;
}

} // namespace

int LoadCountryCombo(HWND combo)
{
    return FillList(combo, kCountries, "United States", "Could not add string to combo box");
}

int LoadAccessCombo(HWND combo)
{
    return FillList(combo, kAccessTypes, "Work", "Could not add string to access list");
}
