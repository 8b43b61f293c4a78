#include "console/tests/ConsoleTestSupport.h"

#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace qv::console::test {

namespace {

std::mutex g_receivedLock;
std::vector<std::pair<UINT, WPARAM>> g_received;

} // namespace

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "console_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
}

void ProcessEventsFor(int ms, const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (done && done())
            return;
    }
}

// The store takes its lock file for every change: a folder in its place stops every change,
// even for root.
UnwritableStore::UnwritableStore() : m_lock(qv::registry::StorePath() + ".lock")
{
    std::remove(m_lock.c_str());
    EXPECT_EQ(mkdir(m_lock.c_str(), 0700), 0) << m_lock;
}

UnwritableStore::~UnwritableStore()
{
    rmdir(m_lock.c_str());
}

void ImportRegistry(const std::string& text)
{
    std::string error;
    ASSERT_EQ(qv::registry::ImportText("REGEDIT4\n\n" + text, &error), ERROR_SUCCESS) << error;
}

HRESULT FakeUtility::QueryInterface(REFIID riid, void** object)
{
    if (riid == IID_IUnknown || riid == IID_IUtility) {
        *object = static_cast<IUtility*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT FakeUtility::Log(int level, const char* source, const char* text)
{
    std::lock_guard lock(m_lock);
    m_logs.push_back(std::to_string(level) + " " + (source ? source : "") + ": " + (text ? text : ""));
    return S_OK;
}

LRESULT FakeUtility::Close(BOOL confirm)
{
    ++closes;
    lastConfirm = confirm;
    if (onClose)
        onClose();
    return 0;
}

std::vector<std::string> FakeUtility::Logs()
{
    std::lock_guard lock(m_lock);
    return m_logs;
}

bool FakeUtility::Logged(const std::string& part)
{
    for (const std::string& line : Logs()) {
        if (line.find(part) != std::string::npos)
            return true;
    }
    return false;
}

UtilityRegistration::UtilityRegistration(IUtility* utility)
{
    EXPECT_EQ(CoRegisterClassObject(CLSID_Utility, utility, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie),
              S_OK);
}

UtilityRegistration::~UtilityRegistration()
{
    CoRevokeClassObject(m_cookie);
}

HostWindow::HostWindow()
{
    EnsureApplication();
    WNDCLASSA windowClass;
    windowClass.lpfnWndProc = &HostWindow::Procedure;
    windowClass.lpszClassName = "ConsoleTestHost";
    RegisterClassA(&windowClass); // a second registration in the process keeps the first
    m_window = CreateWindowExA(0, "ConsoleTestHost", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    EXPECT_NE(m_window, nullptr);
    Clear();
}

HostWindow::~HostWindow()
{
    if (IsWindow(m_window))
        DestroyWindow(m_window);
}

LRESULT HostWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard lock(g_receivedLock);
        g_received.emplace_back(message, wParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<std::pair<UINT, WPARAM>> HostWindow::Received() const
{
    std::lock_guard lock(g_receivedLock);
    return g_received;
}

bool HostWindow::Received(UINT message, WPARAM wParam) const
{
    for (const auto& [m, w] : Received()) {
        if (m == message && w == wParam)
            return true;
    }
    return false;
}

void HostWindow::Clear()
{
    std::lock_guard lock(g_receivedLock);
    g_received.clear();
}

} // namespace qv::console::test
