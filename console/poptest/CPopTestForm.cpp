#include "console/poptest/CPopTestForm.h"

#include "console/ConsoleIcons.h"
#include "console/LongText.h"
#include "console/poptest/CStatusLight.h"
#include "console/poptest/PopTestStrings.h"
#include "console/sheet/CBaseSetupSheet.h"
#include "console/sheet/SheetHelp.h"
#include "diallink/CDialupMgr.h"
#include "mailstore/CServerEnumerator.h"
#include "platform/com/Com.h"
#include "platform/inet/InternetAttemptConnect.h"
#include "platform/resources/Resources.h"
#include "popfetch/HostsPinner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace qv::console {

namespace {

constexpr int kLightControls[4] = {CPopTestForm::kLightInternet, CPopTestForm::kLightServer,
                                   CPopTestForm::kLightLogon, CPopTestForm::kLightDone};
constexpr UINT kLightTexts[4] = {kStrConnectingInternet, kStrConnectingServer, kStrLoggingOn, kStrLoggedOut};

std::function<DWORD()>& InternetCheck()
{
    static std::function<DWORD()> check;
    return check;
}

DWORD AttemptInternet()
{
    return InternetCheck() ? InternetCheck()() : InternetAttemptConnect(0);
}

// How the end message names an account: as the E-mail Accounts list does.
std::string NameOfAccount(const char* account, const char* server)
{
    return std::string(account ? account : "") + " on " + (server ? server : "");
}

// "a, b and c"
std::string JoinNames(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += i + 1 == names.size() ? " and " : ", ";
        text += BreakableName(names[i]);
    }
    return text;
}

// Overwrites a secret before its memory is given back.
void Wipe(std::string& secret)
{
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

} // namespace

CPopTestForm::CPopTestForm(int templateId, const QString& caption, QWidget* parent)
    : CSheetPage(templateId, caption, kHelpContext, parent)
{
}

CPopTestForm::~CPopTestForm()
{
    if (m_thread) {
        // A cancel can come just before the plug-in has its connection; it is repeated until
        // the worker has ended.
        while (!m_workerDone) {
            CancelTest();
            std::this_thread::sleep_for(std::chrono::milliseconds(kCancelRepeatMs));
        }
        m_thread->join();
        m_thread.reset();
    }
    Wipe(m_password);
}

void CPopTestForm::SetInternetCheckForTesting(std::function<DWORD()> check)
{
    InternetCheck() = std::move(check);
}

void CPopTestForm::BuildCommon(QVBoxLayout* layout)
{
    auto* grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        m_lights[i] = new CStatusLight(this);
        m_lights[i]->setObjectName(QString::number(kLightControls[i]));
        grid->addWidget(m_lights[i], i, 0);
        grid->addWidget(new QLabel(QString::fromStdString(LoadPopTestString(kLightTexts[i])), this), i, 1);
    }
    // The texts stand beside their lights; the room to the right stays empty.
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    // An account name may be as long as a mail server takes: the line shows what fits, the
    // tooltip the whole, and the window keeps its size.
    m_account = new ElidedLabel(this);
    m_account->setObjectName(QString::number(kAccountText));
    layout->addWidget(m_account);

    m_start = new QPushButton(QStringLiteral("&Start Test"), this);
    m_start->setObjectName(QString::number(kStart));
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel Test"), this);
    m_cancelButton->setObjectName(QString::number(kCancel));
    connect(m_start, &QPushButton::clicked, this, &CPopTestForm::StartTest);
    connect(m_cancelButton, &QPushButton::clicked, this, &CPopTestForm::CancelTest);
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    m_start->setParent(buttons);
    m_cancelButton->setParent(buttons);
    row->addWidget(m_start);
    row->addWidget(m_cancelButton);
    row->addStretch();
    layout->addWidget(buttons);

    m_helpAreas = new CHelpAreas(this);
    for (CStatusLight* light : m_lights)
        m_helpAreas->Add(light, 7700);
    m_helpAreas->Add(m_account, 7800);
    m_helpAreas->Add(buttons, 7900);

    m_cancelRepeat = new QTimer(this);
    m_cancelRepeat->setInterval(kCancelRepeatMs);
    connect(m_cancelRepeat, &QTimer::timeout, this, &CPopTestForm::CancelTest);

    m_blink = new QTimer(this);
    m_blink->setInterval(kBlinkMs);
    connect(m_blink, &QTimer::timeout, this, [this] {
        if (m_pleaseWait)
            m_pleaseWait->setVisible(!m_pleaseWait->isVisible());
    });
}

void CPopTestForm::InitialiseForm()
{
    if (m_initialised)
        return;
    m_initialised = true;
    for (CStatusLight* light : m_lights)
        light->SetIcon(kIconLightNotYet);
    m_account->SetFullText({});
    m_dialup = m_host.GetDialupMgr();
    m_cancelButton->setEnabled(false);
}

bool CPopTestForm::OnSetActive()
{
    InitialiseForm();
    return true;
}

CStatusLight* CPopTestForm::Light(int control) const
{
    for (int i = 0; i < 4; ++i) {
        if (kLightControls[i] == control)
            return m_lights[i];
    }
    return nullptr;
}

void CPopTestForm::StartTest()
{
    InitialiseForm();
    BeforeStart();
    // A running test keeps its cancel flag and plug-in: only Cancel Test may touch them.
    if (m_thread)
        return;
    m_cancel = false;
    m_workerDone = false;
    {
        std::lock_guard lock(m_lock);
        m_plugin = nullptr;
    }
    const Filter filter = CurrentFilter();
    SetControlsRunning(true);
    m_start->setEnabled(false);
    m_cancelButton->setEnabled(true);
    m_thread = std::make_unique<std::thread>([this, filter] { RunWorker(filter); });
}

void CPopTestForm::CancelTest()
{
    m_cancel = true;
    // Only the dial is stopped here: the worker releases the hold its dial took.
    if (m_dialling && m_dialup)
        m_dialup->CancelDial();
    {
        std::lock_guard lock(m_lock);
        if (m_testRunning && m_plugin)
            m_plugin->CancelOperation();
    }
    // The plug-in may not have reached its connection yet: cancel again until the test ends.
    if (m_thread && !m_cancelRepeat->isActive())
        m_cancelRepeat->start();
}

void CPopTestForm::RunWorker(Filter filter)
{
    m_internetFailed = false;
    m_accountFailed = false;
    m_success = false;
    m_results.clear();
    m_walkedAll = false;
    for (int control : kLightControls)
        SetLight(control, kIconLightNotYet);
    SetAccountText({});
    CoInitialize(nullptr);
    bool dialled = false;
    DWORD error = ERROR_SUCCESS;
    if (ConnectToInternet(&dialled, &error)) {
        TestAccounts(filter);
    } else if (error != ERROR_CANCELLED && !m_cancel) {
        SetLight(kLightInternet, kIconLightFailed);
        m_internetFailed = true;
    }
    CoUninitialize();
    // Only a hold this test took is released: another user's connection stays up.
    if (dialled)
        m_dialup->Hangup();
    m_workerDone = true;
    QMetaObject::invokeMethod(this, [this] { OnTestEnded(); }, Qt::QueuedConnection);
}

bool CPopTestForm::ConnectToInternet(bool* dialled, DWORD* error)
{
    if (m_dialup && m_dialup->IsInstalled() && m_dialup->get_UseDunFlag() == 1) {
        m_dialup->ClearCancel();
        m_dialling = true; // before the cancel check: a Cancel Test from now on reaches the dial
        if (m_cancel) {
            m_dialling = false;
            return false;
        }
        *dialled = true;
        const int connected = m_dialup->Dial(1);
        *error = connected ? ERROR_SUCCESS : GetLastError();
        m_dialling = false;
        return connected != 0 && !m_cancel;
    }
    if (m_cancel)
        return false;
    *error = AttemptInternet();
    return *error == ERROR_SUCCESS;
}

void CPopTestForm::TestAccounts(const Filter& filter)
{
    SetLight(kLightInternet, kIconLightPassed);
    HostsPinner pinner;
    pinner.RemoveAll();
    SetBlinking(true);
    CServerEnumerator walker;
    bool more = true;
    while (!m_cancel && !m_accountFailed && (more = walker.Next(false))) {
        const bool wanted = walker.IsEnabled() || filter.testAll || (filter.testFailed && walker.IsFailed());
        if (wanted)
            TestAccount(walker);
        else
            m_results.push_back({NameOfAccount(walker.GetAccountName(), walker.GetServerName()), Outcome::kUnticked});
    }
    m_walkedAll = !more;
    SetBlinking(false);
}

void CPopTestForm::TestAccount(CServerEnumerator& walker)
{
    for (int control : {kLightServer, kLightLogon, kLightDone})
        SetLight(control, kIconLightNotYet);
    m_server = walker.GetServerName();
    m_user = walker.GetAccountName();
    Wipe(m_password);
    m_password = walker.GetPassword();
    m_test.server = m_server.c_str();
    m_test.user = m_user.c_str();
    m_test.password = m_password.c_str();
    SetAccountText(m_user + "@" + m_server);

    const std::string account = NameOfAccount(walker.GetAccountName(), walker.GetServerName());
    GUID clsid{}, iid{};
    void* object = nullptr;
    if (!walker.GetClassID(&clsid) || !walker.GetInterfaceID(&iid) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &object)) || !object) {
        m_results.push_back({account, Outcome::kNotStarted});
        return;
    }
    auto* plugin = static_cast<IPullEngine*>(object);

    m_test.stage = TestStageNotConnected;
    m_test.result = 1;
    m_test.reason[0] = '\0';
    bool cancelled = false;
    {
        std::lock_guard lock(m_lock);
        cancelled = m_cancel;
        m_plugin = plugin;
        m_testRunning = !cancelled;
    }
    const HRESULT hr = cancelled ? S_OK : plugin->TestConnection(&m_test);
    {
        std::lock_guard lock(m_lock);
        m_testRunning = false;
    }
    Wipe(m_password);
    m_test.password = "";
    if (!m_cancel) {
        // A call that failed outright tested nothing: it is no success.
        if (FAILED(hr))
            m_test.result = 0;
        if (m_test.result == 0) {
            ShowStage(m_test.stage, false);
            m_accountFailed = true;
        } else if (m_test.stage == TestStageDone) {
            ShowStage(TestStageDone, true);
            // An account that the relay switched off for its failures and that now works is
            // switched on again: its failures are over, and its mail is fetched from the next
            // check on. One the user left unticked stays as it is.
            Outcome outcome = walker.IsEnabled() ? Outcome::kPassed : Outcome::kPassedUnticked;
            if (CAccountRecord* record = walker.GetAccountRecord(); record && record->IsFailed()) {
                record->UpdateFailure(ServerStatusNoError);
                walker.SetEnabled(1);
                if (walker.SaveAccountRecord())
                    outcome = Outcome::kSwitchedOn;
            }
            m_results.push_back({account, outcome});
            m_success = true;
            SetAccountText({});
        }
    }
    std::lock_guard lock(m_lock);
    plugin->Release();
    m_plugin = nullptr;
}

void CPopTestForm::ShowStage(int stage, bool passed)
{
    if (stage >= TestStageConnected)
        SetLight(kLightServer, kIconLightPassed);
    if (stage >= TestStageLoggedOn)
        SetLight(kLightLogon, kIconLightPassed);
    const int control = stage <= TestStageNotConnected ? kLightServer : stage <= TestStageUserAccepted ? kLightLogon
                                                                                                        : kLightDone;
    SetLight(control, passed ? kIconLightPassed : kIconLightFailed);
}

void CPopTestForm::SetLight(int control, UINT icon)
{
    QMetaObject::invokeMethod(
        this, [this, control, icon] {
            if (CStatusLight* light = Light(control))
                light->SetIcon(icon);
        },
        Qt::QueuedConnection);
}

void CPopTestForm::SetAccountText(const std::string& text)
{
    QMetaObject::invokeMethod(
        this, [this, text = QString::fromStdString(text)] { m_account->SetFullText(text); }, Qt::QueuedConnection);
}

void CPopTestForm::SetBlinking(bool on)
{
    QMetaObject::invokeMethod(
        this, [this, on] {
            if (!m_pleaseWait)
                return;
            if (on) {
                m_blink->start();
            } else {
                m_blink->stop();
                m_pleaseWait->hide();
            }
        },
        Qt::QueuedConnection);
}

void CPopTestForm::OnTestEnded()
{
    m_cancelRepeat->stop();
    if (m_thread) {
        m_thread->join();
        m_thread.reset();
    }
    m_start->setEnabled(true);
    m_cancelButton->setEnabled(false);
    SetControlsRunning(false);
    AfterTest();
    Report();
    if (Frame() && Frame()->IsWizard()) {
        if (auto* sheet = dynamic_cast<CBaseSetupSheet*>(Frame()); sheet && sheet->NextButton()) {
            sheet->NextButton()->setFocus();
            sheet->NextButton()->setDefault(true);
        }
    }
}

void CPopTestForm::Report()
{
    const std::string caption = LoadPopTestString(kStrTestFailureCaption);
    if (m_internetFailed) {
        const bool modem = m_dialup && m_dialup->IsInstalled() && m_dialup->get_UseDunFlag();
        const std::string text = LoadPopTestString(modem ? kStrNoModem : kStrNoInternet);
        MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
        SwitchToPage(kPageConnection);
    } else if (m_accountFailed) {
        std::string text;
        if (m_test.stage <= TestStageNotConnected)
            text = LoadPopTestString(kStrServerUnreachable) + BreakableName(m_server);
        else if (m_test.stage <= TestStageUserAccepted)
            text = LoadPopTestString(kStrLogonFailed);
        else
            text = LoadPopTestString(kStrServerNotResponding);
        // What the plug-in could tell beyond the stage: why the connection could not be made secure.
        if (m_test.reason[0] != '\0')
            text.append(1, '\n').append(m_test.reason);
        // Which account: the test stops at the first that fails, whichever it was.
        text += "\n\nThe account tested: " + BreakableName(NameOfAccount(m_user.c_str(), m_server.c_str())) + ".";
        MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
        SwitchToPage(kPageEmailAccounts);
    } else if (m_success) {
        ReportSuccess(AccountDetails());
    } else if (m_walkedAll) {
        // Nothing was tested: the user learns why, rather than nothing at all.
        std::string text = "No account was tested.";
        const std::string details = AccountDetails();
        text += details.empty() ? std::string("\n\nThere is no e-mail account to test: add one on the E-mail Accounts ") +
                                      AccountsPlace() + "."
                                : details;
        MessageBoxA(nullptr, text.c_str(), LoadPopTestString(kStrTestCaption).c_str(), MB_OK | MB_ICONWARNING);
    }
}

std::string CPopTestForm::AccountDetails() const
{
    std::vector<std::string> tested, unticked, notStarted;
    std::string text;
    for (const AccountResult& result : m_results) {
        switch (result.outcome) {
        case Outcome::kPassed:
            tested.push_back(result.account);
            break;
        case Outcome::kSwitchedOn:
            tested.push_back(result.account);
            text += "\n\n" + BreakableName(result.account) +
                    " was switched off after its failed checks. It passed, so it is switched on again: its mail is "
                    "fetched from the next check on.";
            break;
        case Outcome::kPassedUnticked:
            tested.push_back(result.account);
            text += "\n\n" + BreakableName(result.account) + " passed, but it is not ticked on the E-mail Accounts " +
                    AccountsPlace() + ", so Quorvex does not check it. Tick it there to have its mail fetched.";
            break;
        case Outcome::kUnticked:
            unticked.push_back(result.account);
            break;
        case Outcome::kNotStarted:
            notStarted.push_back(result.account);
            break;
        }
    }
    std::string details;
    if (!tested.empty())
        details += "\n\nTested: " + JoinNames(tested) + ".";
    details += text;
    if (!unticked.empty())
        details += "\n\nNot tested, as not ticked on the E-mail Accounts " + std::string(AccountsPlace()) + ": " +
                   JoinNames(unticked) + "." + HowToTestUnticked();
    if (!notStarted.empty())
        details += "\n\nNot tested, as its mail service cannot be started: " + JoinNames(notStarted) + ".";
    return details;
}

void CPopTestForm::SwitchToPage(int id)
{
    if (Frame())
        Frame()->SetActivePageById(id);
}

} // namespace qv::console
