// The stand-in Remote Access library of the tests: a phonebook and dials that go as the script
// says (RasScript.h). It keeps its state for as long as it is loaded.

#include "diallink/RasApi.h"

#include "diallink/ras/RasErrorText.h"
#include "diallink/ras/RasLists.h"

#include "RasScript.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

using namespace qv::ras;
using rasscript::Outcome;

namespace {

struct Connection {
    std::string entry;
    Outcome outcome;
    bool refused = false; // the password was not accepted
};

class Stand {
public:
    std::mutex lock;

    // The script named now: a test that names another one starts afresh.
    rasscript::Script& Script()
    {
        const char* path = std::getenv("QUORVEX_RAS_SCRIPT");
        std::string name = path ? path : "";
        if (!m_script || name != m_scriptName) {
            m_script = rasscript::LoadScript();
            m_scriptName = name;
            m_connections.clear();
        }
        return *m_script;
    }

    void Record(const std::string& line)
    {
        if (Script().callsPath.empty())
            return;
        std::ofstream out(Script().callsPath, std::ios::app);
        out << line << "\n";
    }

    Outcome NextOutcome()
    {
        auto& outcomes = Script().outcomes;
        if (outcomes.empty())
            return {};
        Outcome next = outcomes.front();
        outcomes.pop_front();
        return next;
    }

    bool HasEntry(const std::string& name)
    {
        const auto& entries = Script().entries;
        return std::find(entries.begin(), entries.end(), name) != entries.end();
    }

    HRASCONN Add(Connection connection)
    {
        std::uintptr_t id = ++m_lastId;
        m_connections.emplace(id, std::move(connection));
        return reinterpret_cast<HRASCONN>(id);
    }

    Connection* Find(HRASCONN handle)
    {
        auto it = m_connections.find(reinterpret_cast<std::uintptr_t>(handle));
        return it == m_connections.end() ? nullptr : &it->second;
    }

    void Remove(HRASCONN handle) { m_connections.erase(reinterpret_cast<std::uintptr_t>(handle)); }

    std::vector<RASCONNA> Connections()
    {
        std::vector<RASCONNA> records;
        for (const std::string& entry : Script().active)
            records.push_back(ConnectionRecord(nullptr, entry, "modem", "stand-in"));
        for (const auto& [id, connection] : m_connections) {
            auto kind = connection.outcome.kind;
            if (!connection.refused && (kind == Outcome::Connected || kind == Outcome::Pending))
                records.push_back(
                    ConnectionRecord(reinterpret_cast<HRASCONN>(id), connection.entry, "modem", "stand-in"));
        }
        return records;
    }

private:
    std::optional<rasscript::Script> m_script;
    std::string m_scriptName;
    std::uintptr_t m_lastId = 0;
    std::map<std::uintptr_t, Connection> m_connections;
};

Stand& State()
{
    static Stand stand;
    return stand;
}

// The state and error a connection reports once it has got as far as it will.
void FinalState(const Connection& c, RASCONNSTATE* state, DWORD* error)
{
    *state = RASCS_ConnectDevice;
    *error = 0;
    if (c.refused) {
        *state = RASCS_Authenticate;
        *error = ERROR_AUTHENTICATION_FAILURE;
        return;
    }
    switch (c.outcome.kind) {
    case Outcome::Connected: *state = RASCS_Connected; break;
    case Outcome::Busy: *error = ERROR_LINE_BUSY; break;
    case Outcome::NoAnswer: *error = ERROR_NO_ANSWER; break;
    case Outcome::NoCarrier: *error = ERROR_NO_CARRIER; break;
    case Outcome::Dropped: *state = RASCS_Disconnected; break;
    case Outcome::Pending: *error = PENDING; break;
    case Outcome::Fail: *error = static_cast<DWORD>(c.outcome.code); break;
    }
}

// Reports the states of a new attempt, on a thread of the library as Remote Access does.
void Notify(RASDIALFUNC notifier, const Connection& connection)
{
    if (!notifier)
        return;
    RASCONNSTATE last;
    DWORD error;
    FinalState(connection, &last, &error);
    std::thread reporter([&] {
        notifier(WM_RASDIALEVENT, RASCS_OpenPort, 0);
        notifier(WM_RASDIALEVENT, RASCS_ConnectDevice, 0);
        if (last == RASCS_Connected || connection.refused)
            notifier(WM_RASDIALEVENT, RASCS_Authenticate, 0);
        if (last != RASCS_ConnectDevice || (error != 0 && error != PENDING))
            notifier(WM_RASDIALEVENT, last, error == PENDING ? 0 : error);
    });
    reporter.join();
}

} // namespace

extern "C" {

DWORD RasDialA(RASDIALEXTENSIONS*, const char*, RASDIALPARAMSA* params, DWORD, void* notifier,
               HRASCONN* handle)
{
    if (!params || !handle || params->dwSize != sizeof(RASDIALPARAMSA))
        return ERROR_INVALID_SIZE;
    *handle = nullptr;
    Connection connection;
    {
        std::lock_guard guard(State().lock);
        Stand& s = State();
        connection.entry = FieldText(params->szEntryName);
        s.Record("dial " + connection.entry);
        connection.outcome = s.NextOutcome();
        if (connection.outcome.kind == Outcome::Fail)
            return static_cast<DWORD>(connection.outcome.code);
        if (!s.HasEntry(connection.entry))
            return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
        bool kept = s.Script().saved.count(connection.entry) != 0;
        connection.refused =
            !kept && s.Script().passwordRequired && FieldText(params->szPassword) != s.Script().password;
        *handle = s.Add(connection);
    }
    Notify(reinterpret_cast<RASDIALFUNC>(notifier), connection);
    return 0;
}

DWORD RasHangUpA(HRASCONN handle)
{
    std::lock_guard guard(State().lock);
    Connection* connection = State().Find(handle);
    if (!connection)
        return static_cast<DWORD>(ERROR_INVALID_HANDLE);
    State().Record("hangup " + connection->entry);
    State().Remove(handle);
    return 0;
}

DWORD RasGetConnectStatusA(HRASCONN handle, RASCONNSTATUSA* status)
{
    if (!status || status->dwSize != sizeof(RASCONNSTATUSA))
        return ERROR_INVALID_SIZE;
    std::lock_guard guard(State().lock);
    Connection* connection = State().Find(handle);
    if (!connection)
        return static_cast<DWORD>(ERROR_INVALID_HANDLE);
    FinalState(*connection, &status->rasconnstate, &status->dwError);
    CopyField(status->szDeviceType, "modem");
    CopyField(status->szDeviceName, "stand-in");
    return 0;
}

DWORD RasGetEntryDialParamsA(const char*, RASDIALPARAMSA* params, BOOL* passwordSaved)
{
    if (!params || !passwordSaved || params->dwSize != sizeof(RASDIALPARAMSA))
        return ERROR_INVALID_SIZE;
    std::lock_guard guard(State().lock);
    std::string entry = FieldText(params->szEntryName);
    if (!State().HasEntry(entry))
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    RASDIALPARAMSA filled{};
    filled.dwSize = sizeof filled;
    CopyField(filled.szEntryName, entry);
    CopyField(filled.szUserName, "user");
    *params = filled;
    *passwordSaved = State().Script().saved.count(entry) ? TRUE : FALSE;
    return 0;
}

DWORD RasEnumConnectionsA(RASCONNA* connections, DWORD* cb, DWORD* count)
{
    std::lock_guard guard(State().lock);
    return HandOutList(State().Connections(), connections, cb, count);
}

DWORD RasEnumEntriesA(const char*, const char*, RASENTRYNAMEA* entries, DWORD* cb, DWORD* count)
{
    std::lock_guard guard(State().lock);
    std::vector<RASENTRYNAMEA> records;
    for (const std::string& name : State().Script().entries)
        records.push_back(EntryRecord(name));
    return HandOutList(records, entries, cb, count);
}

DWORD RasGetErrorStringA(UINT error, char* text, DWORD size)
{
    return ErrorText(error, text, size);
}

} // extern "C"
