// The manager's life: loading the Remote Access library, the DUN key, the service object.

#include "diallink/CDialupMgr.h"

#include "diallink/CBusyGate.h"
#include "diallink/DialStatusWindow.h"
#include "diallink/RasLibrary.h"

#include "platform/registry/Registry.h"

#include <cstdio>

#include <dlfcn.h>

namespace {

constexpr const char* kDunKeyPath = "Software\\Zantor\\Quorvex\\DUN";
// The DUN value naming the Remote Access library file.
constexpr const char* kRasLibraryValue = "RasLibrary";

} // namespace

int CDialupMgr::m_iDialCount = 0;
std::atomic<IUtility*> CDialupMgr::m_pIUtility{nullptr};

CDialupMgr::CDialupMgr()
{
    std::snprintf(m_szDunKey, sizeof m_szDunKey, "%s", kDunKeyPath);
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, m_szDunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) == ERROR_SUCCESS)
        RegCloseKey(key);
    LoadRemoteAccess();
    CreateStatusWindow();
}

CDialupMgr::~CDialupMgr()
{
    // The window first: its Cancel button calls into this manager.
    DestroyStatusWindow();
    ClearList();
    if (m_hRasLib)
        dlclose(m_hRasLib);
    m_hRasLib = nullptr;
    ClearCancel();
    m_pIUtility = nullptr;
}

int CDialupMgr::Initialize(IUtility* utility)
{
    if (!m_hRasLib)
        return 0;
    m_pIUtility = utility;
    return 1;
}

int CDialupMgr::IsInstalled()
{
    return m_hRasLib != nullptr;
}

void CDialupMgr::LoadRemoteAccess()
{
    char configured[MAX_PATH + 1] = "";
    DWORD type = REG_NONE;
    DWORD size = sizeof configured - 1;
    if (get_ZQDunRegistryEntry(kRasLibraryValue, &type, reinterpret_cast<BYTE*>(configured), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        configured[0] = '\0';
    std::string path = qv::diallink::RasLibraryPath(configured);
    if (path.empty())
        return;
    CBusyGate gate;
    gate.Begin();
    m_hRasLib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    gate.End();
    if (!m_hRasLib) {
        const char* why = dlerror();
        Log(1, "Dial-Up Networking is not installed: " + std::string(why ? why : path));
        return;
    }
    // A library that loads but cannot dial here (what it dials through is missing) counts as no
    // Remote Access at all: nothing offers or tries dialling.
    auto canDial = reinterpret_cast<PFN_RasCanDial>(dlsym(m_hRasLib, "RasCanDial"));
    if (canDial && !canDial()) {
        dlclose(m_hRasLib);
        m_hRasLib = nullptr;
        Log(1, "Dial-Up Networking is not installed: " + path + " cannot dial on this machine.");
    }
}

void* CDialupMgr::LoadRasFunc(const char* name)
{
    if (!m_hRasLib) {
        SetLastError(static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
        return nullptr;
    }
    std::string symbol = std::string(name) + "A";
    void* function = dlsym(m_hRasLib, symbol.c_str());
    if (!function) {
        char text[128];
        std::snprintf(text, sizeof text, "Cannot find %s", symbol.c_str());
        Log(4, text);
        SetLastError(static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    }
    return function;
}
