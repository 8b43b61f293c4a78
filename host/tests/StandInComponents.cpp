// Stand-ins for the components and the fetch plug-in the host creates, registered by the tests
// under the real class identifiers. See StandInControl.h for how they are steered.

#include "StandInControl.h"

#include "interfaces/IPullEngine.h"
#include "interfaces/IUtility.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEMailMsgIDIterator.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/CMsg.h"
#include "platform/registry/Registry.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

DWORD Control(const char* name, const char* value, DWORD fallback)
{
    std::string path = std::string(standin::kControlKey) + "\\" + name;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return fallback;
    DWORD data = 0, size = sizeof data, type = REG_NONE;
    LONG rc = RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_DWORD ? data : fallback;
}

void Journal(const std::string& line)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, standin::kControlKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return;
    char path[1024] = {};
    DWORD size = sizeof path - 1, type = REG_NONE;
    LONG rc = RegQueryValueExA(key, "Journal", nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return;
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::string text = line + "\n";
    ssize_t written = write(fd, text.data(), text.size());
    (void)written;
    close(fd);
}

// IUnknown and IComponent of every stand-in: Startup and Shutdown as steered, a run flag that
// CancelOperation and Suspend clear and Resume sets, each call journalled.
template <class Interface>
class StandIn : public Interface {
public:
    StandIn(const char* name, REFIID iid) : m_name(name), m_iid(iid) {}
    virtual ~StandIn() = default;

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (riid == IID_IUnknown || riid == IID_IComponent || riid == m_iid) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG left = --m_refs;
        if (left == 0) {
            Journal(m_name + " Released");
            delete this;
        }
        return left;
    }
    long Startup(IUtility* host) override
    {
        m_host = host;
        m_running = true;
        Journal(m_name + " Startup");
        return static_cast<long>(Control(m_name.c_str(), "Startup", 0));
    }
    HRESULT Shutdown() override
    {
        Journal(m_name + " Shutdown");
        m_running = false;
        return static_cast<HRESULT>(Control(m_name.c_str(), "Shutdown", 0));
    }
    HRESULT CancelOperation() override
    {
        Journal(m_name + " CancelOperation");
        m_running = false;
        return S_OK;
    }
    HRESULT Suspend() override
    {
        m_running = false;
        return S_OK;
    }
    HRESULT Resume() override
    {
        m_running = true;
        return S_OK;
    }

protected:
    std::string m_name;
    IID m_iid;
    std::atomic<ULONG> m_refs{1};
    IUtility* m_host = nullptr;
    std::atomic<bool> m_running{false};
};

// Starts the process's ODBC environment as the real Database component does.
class DatabaseStandIn final : public StandIn<IDatabase> {
public:
    DatabaseStandIn() : StandIn("Database", IID_IDatabase) {}
    long Startup(IUtility* host) override
    {
        long result = StandIn::Startup(host);
        m_started = result >= 0 && CDBEnvironment::DBStartupFromSettings() != 0;
        return result;
    }
    HRESULT Shutdown() override
    {
        if (m_started)
            CDBEnvironment::DBShutdown();
        m_started = false;
        return StandIn::Shutdown();
    }
    HRESULT Run() override { return S_OK; }

private:
    bool m_started = false;
};

// The IDs of user 1's messages in one state, oldest first.
std::vector<long> MessagesIn(CDBConnection* connection, long state)
{
    std::vector<long> ids;
    CDBEMailMsgIDIterator cursor(connection, 1, 0, state);
    long id = 0;
    while (cursor.Next(id))
        ids.push_back(id);
    return ids;
}

// Moves the messages of one state whose path does (or does not) hold a word to another state.
void MoveByPath(long from, long to, const char* word, bool wanted)
{
    CDBConnection connection;
    for (long id : MessagesIn(&connection, from)) {
        CMsg message(id, 1);
        std::string path = message.DBGetDataCStr(&connection);
        if ((path.find(word) != std::string::npos) == wanted)
            connection.DBExecute("UPDATE MESSAGE SET STATE = ? WHERE ID = ?", {to, id});
    }
}

class MessageDriverStandIn final : public StandIn<IMessageDriver> {
public:
    MessageDriverStandIn() : StandIn("MessageDriver", IID_IMessageDriver) {}
    HRESULT Run() override
    {
        Journal("MessageDriver Run");
        MoveByPath(eStateNew, eStateParsed, "unparsable", false);
        return S_OK;
    }
};

class RuleEngineStandIn final : public StandIn<IRuleEngine> {
public:
    RuleEngineStandIn() : StandIn("RuleEngine", IID_IRuleEngine) {}
    HRESULT Run() override
    {
        Journal("RuleEngine Run");
        MoveByPath(eStateParsed, eStateToPrint, "print", true);
        return S_OK;
    }
};

class PrintWorkerStandIn final : public StandIn<IPrintWorker> {
public:
    PrintWorkerStandIn() : StandIn("PrintWorker", IID_IPrintWorker) {}
    HRESULT Run() override
    {
        Journal("PrintWorker Run");
        if (Control("PrintWorker", "Block", 0)) {
            Journal("PrintWorker blocking");
            while (Control("PrintWorker", "Release", 0) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        CDBConnection connection;
        std::vector<long> ids = MessagesIn(&connection, eStateToPrint);
        const DWORD cancelAfter = Control("PrintWorker", "CancelAfter", 0);
        unsigned n = 0;
        for (long id : ids) {
            if (!m_running)
                break;
            ++n;
            std::string status = "Printing message " + std::to_string(n) + " of " + std::to_string(ids.size()) + ".";
            if (m_host)
                m_host->SetStatus(status.c_str());
            Journal("PrintWorker print " + std::to_string(id));
            if (n == cancelAfter && m_host)
                m_host->CancelAll();
        }
        return S_OK;
    }
};

class PopProxyStandIn final : public StandIn<IPopProxy> {
public:
    PopProxyStandIn() : StandIn("PopProxy", IID_IPopProxy) {}
    HRESULT OfferReadyMessages(DWORD waitMs) override
    {
        Journal("PopProxy OfferReadyMessages " + std::to_string(waitMs) + " ready " +
                std::to_string(m_host ? m_host->GetUnreadCount() : -1));
        return static_cast<HRESULT>(Control("PopProxy", "Offer", S_OK));
    }
};

class ConsoleStandIn final : public StandIn<Istartup> {
public:
    ConsoleStandIn() : StandIn("Console", IID_Istartup) {}
    long Startup(IUtility* host) override
    {
        const long result = StandIn::Startup(host);
        // The set-up wizard: a modal dialog of the start-up; its cancel cancels the start-up.
        if (Control("Console", "DialogInStartup", 0) && QApplication::instance()) {
            QDialog wizard;
            wizard.setModal(true);
            wizard.setWindowTitle("Stand-in set-up wizard");
            QTimer::singleShot(0, &wizard, [] { Journal("Console dialog shown"); });
            const int answer = wizard.exec();
            Journal(answer == QDialog::Accepted ? "Console dialog accepted" : "Console dialog cancelled");
            if (answer != QDialog::Accepted)
                return ERROR_CANCELLED;
        }
        // The set-up wizard's "Check mail": asks and waits for the transaction's end.
        if (Control("Console", "CheckMailInStartup", 0) && host) {
            auto running = [host] {
                int yes = 0;
                return host->IsTransactionRunning(&yes) == S_OK && yes != 0;
            };
            host->CheckMailNow();
            for (int i = 0; i < 1000 && !running(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            while (running())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Journal("Console Startup ends");
        }
        return result;
    }
    HRESULT SetStatus(const char* text) override
    {
        Journal(std::string("Console SetStatus ") + (text ? text : ""));
        return S_OK;
    }
    HRESULT ShowStatus(long show) override
    {
        Journal(std::string("Console ShowStatus ") + (show ? "1" : "0"));
        return S_OK;
    }
    HRESULT DoToolBar(HWND) override { return S_OK; }
    HRESULT BringUpPopTestUI(HWND) override
    {
        Journal("Console BringUpPopTestUI");
        return S_OK;
    }
};

class FetchStandIn final : public StandIn<IPullEngine> {
public:
    FetchStandIn() : StandIn("Fetch", IID_IPopFetcher) {}
    HRESULT CancelOperation() override
    {
        StandIn::CancelOperation();
        std::lock_guard lock(m_lock);
        m_cancelled = true;
        m_wake.notify_all();
        return S_OK;
    }
    HRESULT GetMessages(const char* server, const char* user, const char*, int* newMail, long) override
    {
        *newMail = 0;
        Journal(std::string("Fetch GetMessages ") + server + " " + user);
        if (Control("Fetch", "Throw", 0))
            throw std::bad_alloc();
        const DWORD block = Control("Fetch", "Block", 0);
        if (block == 1)
            return WaitForCancel();
        if (block == 2)
            WaitForRelease();
        StoreMessages(Control("Fetch", "Store", 0), newMail);
        *newMail = Control("Fetch", "NewMail", 0) || *newMail ? 1 : 0;
        return static_cast<HRESULT>(Control("Fetch", "GetMessages", 0));
    }
    HRESULT TestConnection(ConnectionTest*) override { return S_OK; }
    HRESULT GetStatus(int* status) override
    {
        *status = static_cast<int>(Control("Fetch", "Status", 0));
        return S_OK;
    }

private:
    // Stores count new messages (rows in state 1, named after the account's pull).
    void StoreMessages(DWORD count, int* newMail)
    {
        CDBConnection connection;
        for (DWORD i = 0; i < count; ++i) {
            CMsg message;
            const std::string path = "fetched-" + std::to_string(++s_stored);
            if (message.DBCreate(1, eTypeFetched, path.c_str(), 0, eStateNew, &connection))
                *newMail = 1;
        }
    }
    HRESULT WaitForCancel()
    {
        Journal("Fetch blocking");
        std::unique_lock lock(m_lock);
        m_wake.wait(lock, [this] { return m_cancelled; });
        return static_cast<HRESULT>(0x800704C7u);
    }
    void WaitForRelease()
    {
        Journal("Fetch blocking");
        while (Control("Fetch", "Release", 0) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    static inline std::atomic<unsigned> s_stored{0}; // names the rows apart
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_cancelled = false;
};

// One class factory per request; CreateInstance makes the stand-in of its class.
class Factory final : public IClassFactory {
public:
    explicit Factory(REFCLSID clsid) : m_clsid(clsid) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        IUnknown* made = Make();
        if (!made)
            return CLASS_E_CLASSNOTAVAILABLE;
        HRESULT hr = made->QueryInterface(riid, object);
        made->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

    static bool Serves(REFCLSID clsid)
    {
        return clsid == CLSID_Database || clsid == CLSID_RuleEngine || clsid == CLSID_MessageDriver ||
               clsid == CLSID_PrintWorker || clsid == CLSID_PopProxy || clsid == CLSID_SetupConsole ||
               clsid == CLSID_PopFetcher;
    }

private:
    IUnknown* Make()
    {
        if (m_clsid == CLSID_Database)
            return static_cast<IDatabase*>(new DatabaseStandIn);
        if (m_clsid == CLSID_RuleEngine)
            return static_cast<IRuleEngine*>(new RuleEngineStandIn);
        if (m_clsid == CLSID_MessageDriver)
            return static_cast<IMessageDriver*>(new MessageDriverStandIn);
        if (m_clsid == CLSID_PrintWorker)
            return static_cast<IPrintWorker*>(new PrintWorkerStandIn);
        if (m_clsid == CLSID_PopProxy)
            return static_cast<IPopProxy*>(new PopProxyStandIn);
        if (m_clsid == CLSID_SetupConsole)
            return static_cast<Istartup*>(new ConsoleStandIn);
        if (m_clsid == CLSID_PopFetcher)
            return static_cast<IPullEngine*>(new FetchStandIn);
        return nullptr;
    }

    CLSID m_clsid;
    std::atomic<ULONG> m_refs{1};
};

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid,
                                                                             void** object)
{
    *object = nullptr;
    if (!Factory::Serves(clsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new Factory(clsid);
    HRESULT hr = factory->QueryInterface(riid, object);
    factory->Release();
    return hr;
}
