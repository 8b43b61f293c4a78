#pragma once
// What the account pages' tests share: accounts written into the test's registry store in the
// record layout, the raw bytes read back, the scripted answers of message boxes, and the modal
// dialog that comes up next.

#include "platform/wintypes.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class QDialog;

namespace qv::console::test {

// The "Class" text AddService gives every service (no class of that id is registered).
inline constexpr const char* kPop3Class = "{5A1C0D32-6B7E-4C11-9E0F-2B3C4D5E6F70}";

// Services\Servers\<service> with its own values ("URL" only when url is not empty).
void AddService(const std::string& service, const std::string& url = {}, DWORD properties = 0);
// An account value written by CAccountRecord (its layout), with the failure fields as given.
void AddAccount(const std::string& service, const std::string& server, const std::string& account,
                const std::string& password, bool enabled, int failureStatus = 0, int failureCount = 0);
// The raw bytes of an account value; empty when it is missing.
std::vector<BYTE> RawAccount(const std::string& service, const std::string& server, const std::string& account);
// The bytes the record layout stores for these fields (every byte complemented).
std::vector<BYTE> ExpectedBytes(const std::string& password, bool enabled, int failureStatus = 0, int failureCount = 0);
bool KeyExists(const std::string& path);
// The whole of Services\Servers as REGEDIT4 text.
std::string ServersText();
// Services "RunWizard": the configuration sheet (false) or the wizard (true).
void SetWizardMode(bool wizard);

// Answers message boxes from a queue (the default button's answer when it is empty) and keeps
// "caption|text" of each, while it lives.
class MessageBoxScript {
public:
    MessageBoxScript();
    ~MessageBoxScript();
    void Answer(int answer) { m_answers.push_back(answer); }
    const std::vector<std::string>& Shown() const { return m_shown; }
    bool ShownContaining(const std::string& part) const;

private:
    std::deque<int> m_answers;
    std::vector<std::string> m_shown;
};

// Runs action on the next modal dialog as soon as it is shown (from the event loop).
void OnNextDialog(std::function<void(QDialog*)> action);

} // namespace qv::console::test
