#pragma once
// What the connection test's tests share: a frame that records the pages it is asked to show,
// the POP3 service registered with a class and interface, the plug-in's class served in the
// test process (the real POP3 plug-in object, pointed at a peer's port), and running a form's
// test to its end.

#include "console/sheet/CSheetPage.h"
#include "platform/com/Com.h"

#include <string>
#include <vector>

namespace qv::console {
class CPopTestForm;
}

namespace qv::console::test {

class RecordingFrame final : public ISheetFrame {
public:
    bool IsWizard() const override { return wizard; }
    void SetWizardButtons(unsigned b) override { buttons.push_back(b); }
    bool SetActivePageById(int id) override
    {
        pages.push_back(id);
        return true;
    }
    int FindPageById(int) const override { return -1; }
    QWidget* Window() override { return nullptr; }

    bool wizard = false;
    std::vector<unsigned> buttons;
    std::vector<int> pages;
};

// Services\Servers\POP3 with the POP3 plug-in's class and interface texts.
void RegisterPop3Service(REFCLSID clsid);

// Serves CoCreateInstance of clsid with the POP3 plug-in object for port (a scripted peer's),
// while it lives.
class DepotClass {
public:
    DepotClass(REFCLSID clsid, unsigned short port);
    ~DepotClass();

private:
    IUnknown* m_factory;
    DWORD m_cookie = 0;
};

// Starts the form's test and runs the event loop until the form has handled its end (at most
// timeoutMs); false when it did not end.
bool RunTest(CPopTestForm& form, int timeoutMs = 30000);

// A class id of the tests' own, for the in-process plug-in class.
extern const CLSID kTestDepotClass;

} // namespace qv::console::test
