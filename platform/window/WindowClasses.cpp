#include "platform/window/WindowClasses.h"

#include "platform/window/RuntimeFolder.h"
#include "platform/window/WindowTable.h"

#include <map>
#include <mutex>

namespace qv::window::detail {
namespace {

struct ClassTable {
    std::mutex mutex;
    std::map<std::string, WindowClassInfo> byLowerName;
    ATOM nextAtom = 0xC000;  // where Windows numbers registered classes
    std::map<std::string, ATOM> atoms;
};

ClassTable& Classes()
{
    static ClassTable* table = new ClassTable;  // outlives every thread that uses it
    return *table;
}

} // namespace

std::optional<WindowClassInfo> LookupClass(const char* name)
{
    if (!name)
        return std::nullopt;
    ClassTable& classes = Classes();
    std::lock_guard lock(classes.mutex);
    auto it = classes.byLowerName.find(LowerAscii(name));
    if (it == classes.byLowerName.end())
        return std::nullopt;
    return it->second;
}

} // namespace qv::window::detail

using namespace qv::window::detail;

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ClassTable& classes = Classes();
    std::lock_guard lock(classes.mutex);
    std::string key = LowerAscii(windowClass->lpszClassName);
    if (classes.byLowerName.count(key) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    classes.byLowerName[key] = {windowClass->lpszClassName, windowClass->lpfnWndProc, windowClass->hInstance};
    ATOM& atom = classes.atoms[key];
    if (atom == 0)
        atom = classes.nextAtom++;
    return atom;
}

BOOL UnregisterClassA(const char* className, HINSTANCE)
{
    if (!className) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (WindowTable::Instance().AnyOfClass(className)) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    ClassTable& classes = Classes();
    std::lock_guard lock(classes.mutex);
    if (classes.byLowerName.erase(LowerAscii(className)) == 0) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    return TRUE;
}
