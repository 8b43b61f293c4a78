#include "console/accounts/tests/AccountTestSupport.h"

#include "console/accounts/CServiceMap.h"
#include "mailstore/CAccountRecord.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstring>

namespace qv::console::test {

namespace {

HKEY CreateKey(const std::string& path)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << path;
    return key;
}

std::string ServicePath(const std::string& service)
{
    return std::string(kServersKey) + "\\" + service;
}

} // namespace

void AddService(const std::string& service, const std::string& url, DWORD properties)
{
    HKEY key = CreateKey(ServicePath(service));
    RegSetValueExA(key, "Class", 0, REG_SZ, reinterpret_cast<const BYTE*>(kPop3Class),
                   static_cast<DWORD>(std::strlen(kPop3Class) + 1));
    RegSetValueExA(key, "Properties", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&properties), sizeof properties);
    if (!url.empty())
        RegSetValueExA(key, "URL", 0, REG_SZ, reinterpret_cast<const BYTE*>(url.c_str()),
                       static_cast<DWORD>(url.size() + 1));
    RegCloseKey(key);
}

std::vector<BYTE> ExpectedBytes(const std::string& password, bool enabled, int failureStatus, int failureCount)
{
    std::vector<BYTE> bytes;
    bytes.reserve(password.size() + 6);
    for (int b : {0, 2, enabled ? 1 : 0, failureStatus, static_cast<int>(password.size())})
        bytes.push_back(static_cast<BYTE>(b));
    for (char c : password)
        bytes.push_back(static_cast<BYTE>(c));
    bytes.push_back(static_cast<BYTE>(failureCount));
    for (BYTE& b : bytes)
        b = static_cast<BYTE>(~b);
    return bytes;
}

void AddAccount(const std::string& service, const std::string& server, const std::string& account,
                const std::string& password, bool enabled, int failureStatus, int failureCount)
{
    HKEY key = CreateKey(ServicePath(service) + "\\" + server);
    const std::vector<BYTE> bytes = ExpectedBytes(password, enabled, failureStatus, failureCount);
    EXPECT_EQ(RegSetValueExA(key, account.c_str(), 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

std::vector<BYTE> RawAccount(const std::string& service, const std::string& server, const std::string& account)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (ServicePath(service) + "\\" + server).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return {};
    std::vector<BYTE> bytes(600);
    DWORD size = static_cast<DWORD>(bytes.size()), type = REG_NONE;
    const LONG rc = RegQueryValueExA(key, account.c_str(), nullptr, &type, bytes.data(), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_BINARY)
        return {};
    bytes.resize(size);
    return bytes;
}

bool KeyExists(const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::string ServersText()
{
    std::string text;
    qv::registry::ExportText(std::string("HKEY_LOCAL_MACHINE\\") + kServersKey, &text);
    return text;
}

void SetWizardMode(bool wizard)
{
    HKEY key = CreateKey("Software\\Zantor\\Quorvex\\Services");
    const BYTE flag = wizard ? 1 : 0;
    RegSetValueExA(key, "RunWizard", 0, REG_BINARY, &flag, 1);
    RegCloseKey(key);
}

MessageBoxScript::MessageBoxScript()
{
    qv::resources::SetMessageBoxPresenter(
        [this](HWND, const std::string& text, const std::string& caption, UINT type, DWORD) {
            m_shown.push_back(caption + "|" + text);
            if (m_answers.empty())
                return DefaultMessageBoxAnswer(type);
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
}

MessageBoxScript::~MessageBoxScript()
{
    qv::resources::SetMessageBoxPresenter({});
}

bool MessageBoxScript::ShownContaining(const std::string& part) const
{
    for (const std::string& shown : m_shown) {
        if (shown.find(part) != std::string::npos)
            return true;
    }
    return false;
}

void OnNextDialog(std::function<void(QDialog*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
}

} // namespace qv::console::test
