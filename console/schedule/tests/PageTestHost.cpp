#include "console/schedule/tests/PageTestHost.h"

#include "console/tests/ConsoleTestSupport.h"
#include "platform/com/Com.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

namespace qv::console::test {

PageTestHost::PageTestHost()
{
    EnsureApplication();
    EXPECT_EQ(CoRegisterClassObject(CLSID_Utility, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie), S_OK);
}

PageTestHost::~PageTestHost()
{
    CoRevokeClassObject(m_cookie);
}

HRESULT PageTestHost::QueryInterface(REFIID riid, void** object)
{
    if (riid == IID_IUnknown || riid == IID_IUtility) {
        *object = static_cast<IUtility*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

BoxRecorder::BoxRecorder()
{
    qv::resources::SetMessageBoxPresenter(
        [this](HWND, const std::string& text, const std::string& caption, UINT type, DWORD) {
            boxes.push_back(caption + ": " + text);
            return answer != 0 ? answer : DefaultMessageBoxAnswer(type);
        });
}

BoxRecorder::~BoxRecorder()
{
    qv::resources::SetMessageBoxPresenter({});
}

void SetWizardMode(bool wizard)
{
    ImportRegistry(std::string("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services]\n\"RunWizard\"=hex:") +
                   (wizard ? "01" : "00") + "\n");
}

} // namespace qv::console::test
