#pragma once
// CPopTestForm: what the connection test's two forms share (the wizard's CPopTestPage and the
// configuration sheet's CPopTestTab): the status lights, Start Test and Cancel Test, and the test
// itself, which runs on a worker thread:
//   connect to the Internet (dialling when the dial-up settings say so), empty the hosts-file
//   section, then for each account that passes the form's filter create the fetch plug-in its
//   service registers and call TestConnection; the lights show how far each test got.
// The worker touches no widget: it queues its changes to the UI thread, and queues the end of the
// test there too, where the form reports what failed.
//
// Threads: the cancel and dialling flags are shared plain (atomic) flags; the plug-in under test
// and its running flag are under one lock that the worker and Cancel Test share, so that
// CancelOperation reaches only a plug-in whose TestConnection call is still running. Destroying
// the form while a test runs cancels it and waits for the worker.
//
// The account's password is copied for the plug-in only; it is never logged or shown, and the
// copy is wiped after each account's test.
//
// Controls carry their numbers as object names: "1048" Start Test, "1053" Cancel Test, the
// lights "1226" to "1229", the account under test "1232".

#include "console/CServiceClient.h"
#include "console/LongText.h"
#include "console/sheet/CSheetPage.h"
#include "interfaces/IPullEngine.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CDialupMgr;
class CServerEnumerator;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace qv::console {

class CHelpAreas;
class CStatusLight;

class CPopTestForm : public CSheetPage {
public:
    enum Control {
        kStart = 1048,
        kCancel = 1053,
        kLightInternet = 1226,
        kLightServer = 1227,
        kLightLogon = 1228,
        kLightDone = 1229,
        kAccountText = 1232,
        kPleaseWait = 1233,
    };
    static constexpr int kHelpContext = 9100;
    static constexpr int kBlinkMs = 750;
    // Cancel Test is repeated this often until the worker has ended.
    static constexpr int kCancelRepeatMs = 100;

    ~CPopTestForm() override;

    // Start Test and Cancel Test, as their buttons run them.
    void StartTest();
    void CancelTest();
    bool IsRunning() const { return m_thread != nullptr; }

    CStatusLight* Light(int control) const;
    const ConnectionTest& LastTest() const { return m_test; }

    bool OnSetActive() override;
    // While a test runs the form keeps the frame: no other page, no OK, no Cancel.
    bool OnKillActive() override { return !IsRunning(); }
    bool OnQueryCancel() override { return !IsRunning(); }

    // Tests: whether the Internet can be reached (ERROR_SUCCESS or an error), in place of
    // InternetAttemptConnect; empty restores it.
    static void SetInternetCheckForTesting(std::function<DWORD()> check);

protected:
    // Which accounts are tested: enabled ones always; the page also failed ones; the tab every
    // one (testAll) or failed ones (testFailed).
    struct Filter {
        bool testAll = false;
        bool testFailed = true;
    };

    CPopTestForm(int templateId, const QString& caption, QWidget* parent);

    // The lights, the account text and the two buttons, laid out in the form's layout.
    void BuildCommon(QVBoxLayout* layout);
    // Resets the lights, obtains the dial-up manager, disables Cancel Test (once).
    void InitialiseForm();
    void SetPleaseWait(QLabel* text) { m_pleaseWait = text; }
    CDialupMgr* DialupMgr() const { return m_dialup; }
    CServiceClient& Host() { return m_host; }
    QLabel* AccountText() const { return m_account; }
    // The form's own help areas come before the form as a whole (topic 8200).
    CHelpAreas* HelpAreas() const { return m_helpAreas; }

    // UI thread hooks of the two forms.
    virtual void BeforeStart() {}
    virtual Filter CurrentFilter() const = 0;
    virtual void SetControlsRunning(bool running) = 0;
    // Once the worker has ended, before the end message.
    virtual void AfterTest() {}
    // details: which accounts were tested, switched on, or left out (empty lines between).
    virtual void ReportSuccess(const std::string& details) = 0;
    // Where the user ticks the accounts: "tab" or "step".
    virtual const char* AccountsPlace() const = 0;
    // How the form tests an account that is not ticked; empty where it cannot.
    virtual std::string HowToTestUnticked() const { return {}; }

private:
    void RunWorker(Filter filter);
    bool ConnectToInternet(bool* dialled, DWORD* error);
    void TestAccounts(const Filter& filter);
    void TestAccount(CServerEnumerator& walker);
    void ShowStage(int stage, bool passed);
    // Queued to the UI thread.
    void SetLight(int control, UINT icon);
    void SetAccountText(const std::string& text);
    void SetBlinking(bool on);
    void OnTestEnded();
    void Report();
    // What the end message says of each account: tested, switched on, left out.
    std::string AccountDetails() const;
    void SwitchToPage(int id);

    CServiceClient m_host;
    CDialupMgr* m_dialup = nullptr;
    bool m_initialised = false;
    std::unique_ptr<std::thread> m_thread;

    // What the test did with each account it walked: the worker writes it, the UI thread reads
    // it once the worker has ended.
    enum class Outcome { kPassed, kSwitchedOn, kPassedUnticked, kUnticked, kNotStarted };
    struct AccountResult {
        std::string account; // "alice on pop.example.com"
        Outcome outcome;
    };
    std::vector<AccountResult> m_results;
    bool m_walkedAll = false; // the walk ended at the last account

    // The record under test and its own copies of the texts (the worker's while it runs).
    ConnectionTest m_test{};
    std::string m_server;
    std::string m_user;
    std::string m_password;

    std::mutex m_lock;               // guards the two below
    IPullEngine* m_plugin = nullptr; // the plug-in under test, null between tests
    bool m_testRunning = false;      // a TestConnection call is running

    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_dialling{false};
    std::atomic<bool> m_internetFailed{false};
    std::atomic<bool> m_accountFailed{false};
    std::atomic<bool> m_success{false};
    std::atomic<bool> m_workerDone{true};

    CStatusLight* m_lights[4] = {};
    ElidedLabel* m_account = nullptr;
    QLabel* m_pleaseWait = nullptr;
    QTimer* m_blink = nullptr;
    QTimer* m_cancelRepeat = nullptr;
    CHelpAreas* m_helpAreas = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace qv::console
