// The component manager's life, its fan-outs and the hooks the service object calls
// (IHostServices).

#include "host/CComponentManager.h"

#include "host/CDeleteMailSchedule.h"
#include "host/CPullMailSchedule.h"
#include "host/CUtility.h"
#include "host/CreateGreetingMessage.h"
#include "host/HostLog.h"
#include "host/HostSplash.h"
#include "platform/sync/Sync.h"
#include "platform/window/Window.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr const char* kTransactionEventName = "POP transaction thread";
constexpr UINT kMsgPopTest = 5685;

} // namespace

CComponentManager::CComponentManager(HWND window, CUtility* utility, Options options)
    : m_window(window), m_utility(utility), m_options(std::move(options))
{
    m_transactionEvent = CreateEventA(nullptr, TRUE, TRUE, kTransactionEventName);
    if (m_options.splash)
        m_splash = std::make_unique<HostSplash>();
    if (m_utility)
        m_utility->SetHostServices(this);
}

CComponentManager::~CComponentManager()
{
    if (m_utility)
        m_utility->SetHostServices(nullptr);
    // A schedule whose threads are still running (a close that timed out) is left alone: its
    // threads use it.
    if (CPullMailSchedule* pull = m_pullSchedule.exchange(nullptr); pull && pull->Stop(m_options.shutdownWaitMs))
        delete pull;
    if (CDeleteMailSchedule* deletion = m_deleteSchedule.exchange(nullptr); deletion && deletion->Stop(m_options.shutdownWaitMs))
        delete deletion;
    CloseHandle(m_transactionEvent);
}

void CComponentManager::Log(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    qv::host::HostLogV(m_utility, level, format, args);
    va_end(args);
}

void CComponentManager::HideSplash()
{
    if (m_splash)
        m_splash->Hide();
}

void CComponentManager::Arm()
{
    if (CPullMailSchedule* pull = m_pullSchedule)
        pull->Arm();
    if (CDeleteMailSchedule* deletion = m_deleteSchedule)
        deletion->Arm();
}

void CComponentManager::FinishLeftoverWork()
{
    if (CPullMailSchedule* pull = m_pullSchedule)
        pull->StartLeftoverWork();
}

void CComponentManager::RequestPopTest()
{
    PostMessageA(m_window, kMsgPopTest, 0, 0);
}

void CComponentManager::ShowPopTest()
{
    if (Istartup* console = m_console)
        console->BringUpPopTestUI(m_window);
}

void CComponentManager::TransactionStarted()
{
    ++m_runningTransactions;
    ResetEvent(m_transactionEvent);
}

void CComponentManager::TransactionEnded()
{
    int count = m_runningTransactions.load();
    while (count > 0 && !m_runningTransactions.compare_exchange_weak(count, count - 1)) {
    }
    SetEvent(m_transactionEvent);
}

void CComponentManager::SetRunningPlugin(IPullEngine* plugin)
{
    // The service object's slot first: once it is clear, no cancel reaches the plug-in.
    if (plugin) {
        m_pullEngine = plugin;
        if (m_utility)
            m_utility->SetRunningPlugin(plugin);
    } else {
        if (m_utility)
            m_utility->ClearRunningPlugin();
        m_pullEngine = nullptr;
    }
}

void CComponentManager::WatchStatus(qv::host::IStatusWatcher* watcher)
{
    std::lock_guard lock(m_watchLock);
    m_statusWatcher = watcher;
}

HRESULT CComponentManager::SetStatus(const char* text)
{
    {
        std::lock_guard lock(m_watchLock);
        if (m_statusWatcher && text)
            m_statusWatcher->Observe(text);
    }
    Istartup* console = m_console;
    return console ? console->SetStatus(text) : E_UNEXPECTED;
}

template <class Call>
void CComponentManager::ForEachStepComponent(Call call)
{
    if (IPrintWorker* printWorker = m_printWorker)
        call(printWorker);
    if (IMessageDriver* messageDriver = m_messageDriver)
        call(messageDriver);
    if (IRuleEngine* ruleEngine = m_ruleEngine)
        call(ruleEngine);
    if (IDatabase* database = m_database)
        call(database);
}

void CComponentManager::CancelAll()
{
    // The schedules' cancel flags first: a transaction whose print step ends because of this
    // cancel then already sees it when the PrintWorker's Run returns.
    if (CPullMailSchedule* pull = m_pullSchedule)
        pull->Cancel();
    if (CDeleteMailSchedule* deletion = m_deleteSchedule)
        deletion->Cancel();
    ForEachStepComponent([](IComponent* component) { component->CancelOperation(); });
}

void CComponentManager::SuspendAll()
{
    ForEachStepComponent([](IComponent* component) { component->Suspend(); });
}

void CComponentManager::ResumeAll()
{
    ForEachStepComponent([](IComponent* component) { component->Resume(); });
}

void CComponentManager::CheckMailNow()
{
    if (CPullMailSchedule* pull = m_pullSchedule)
        pull->StartOnDemand();
}

LRESULT CComponentManager::Close(BOOL confirm)
{
    m_askBeforeClosing = confirm;
    return SendMessageA(m_window, WM_CLOSE, 0, 0);
}

int CComponentManager::GetPullFailed()
{
    CPullMailSchedule* pull = m_pullSchedule;
    return pull ? pull->GetPullFailed() : 0;
}

void CComponentManager::ClearPullFailed()
{
    if (CPullMailSchedule* pull = m_pullSchedule)
        pull->ClearPullFailed();
}

BOOL CComponentManager::CreateGreetingMessage()
{
    std::string why;
    if (qv::greeting::CreateGreetingMessage(nullptr, &why))
        return TRUE;
    qv::host::HostLogText(m_utility, 4, "The welcome message was not made: " + why + ".");
    return FALSE;
}
