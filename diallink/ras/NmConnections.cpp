#include "diallink/ras/NmConnections.h"

#include "diallink/ras/NmProfiles.h"
#include "diallink/ras/NmcliProcess.h"

#include "platform/wintypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace qv::ras {
namespace {

// nmcli's exit statuses.
constexpr int kNmcliUnknownError = 1;
constexpr int kNmcliTimeout = 3;
constexpr int kNmcliActivationFailed = 4;
constexpr int kNmcliNoManager = 8;
constexpr int kNmcliNotFound = 10;

struct Attempt {
    AttemptState state;
    std::string password;
    RASDIALFUNC notifier = nullptr;
    NmcliProcess up;
    bool stopping = false;
    std::thread worker;
};

class AttemptTable {
public:
    ~AttemptTable()
    {
        std::map<std::uintptr_t, std::unique_ptr<Attempt>> left;
        {
            std::lock_guard lock(m_lock);
            left.swap(m_attempts);
        }
        for (auto& [id, attempt] : left)
            Stop(*attempt);
    }

    HRASCONN Add(std::unique_ptr<Attempt> attempt)
    {
        std::lock_guard lock(m_lock);
        std::uintptr_t id = ++m_lastId;
        Attempt* raw = attempt.get();
        m_attempts.emplace(id, std::move(attempt));
        raw->worker = std::thread([this, raw] { Run(*raw); });
        return reinterpret_cast<HRASCONN>(id);
    }

    bool Read(HRASCONN handle, AttemptState* state)
    {
        std::lock_guard lock(m_lock);
        auto it = m_attempts.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == m_attempts.end())
            return false;
        *state = it->second->state;
        return true;
    }

    std::vector<std::pair<HRASCONN, AttemptState>> List()
    {
        std::lock_guard lock(m_lock);
        std::vector<std::pair<HRASCONN, AttemptState>> list;
        for (auto& [id, attempt] : m_attempts)
            list.emplace_back(reinterpret_cast<HRASCONN>(id), attempt->state);
        return list;
    }

    std::unique_ptr<Attempt> Take(HRASCONN handle)
    {
        std::lock_guard lock(m_lock);
        auto it = m_attempts.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == m_attempts.end())
            return nullptr;
        std::unique_ptr<Attempt> attempt = std::move(it->second);
        m_attempts.erase(it);
        return attempt;
    }

    // Ends a taken attempt: stops its nmcli run and waits for its thread.
    void Stop(Attempt& attempt)
    {
        {
            std::lock_guard lock(m_lock);
            attempt.stopping = true;
        }
        attempt.up.Stop();
        if (attempt.worker.joinable())
            attempt.worker.join();
    }

private:
    void Set(Attempt& attempt, RASCONNSTATE state, DWORD error)
    {
        {
            std::lock_guard lock(m_lock);
            attempt.state.state = state;
            attempt.state.error = error;
        }
        if (attempt.notifier)
            attempt.notifier(WM_RASDIALEVENT, state, error == PENDING ? 0 : error);
    }

    bool Stopping(Attempt& attempt)
    {
        std::lock_guard lock(m_lock);
        return attempt.stopping;
    }

    void Run(Attempt& attempt)
    {
        Set(attempt, RASCS_OpenPort, PENDING);
        std::vector<std::string> args{"connection", "up", "id", attempt.state.entry};
        PasswordFile passwordFile;
        if (!attempt.password.empty()) {
            NmLogon logon;
            int status = ReadLogon(attempt.state.entry, &logon);
            if (status != 0) {
                Set(attempt, RASCS_OpenPort, ErrorOfNmcliStatus(status));
                return;
            }
            std::string setting = PasswordSetting(logon.type);
            if (!setting.empty()) {
                if (!passwordFile.Create(setting, attempt.password)) {
                    Set(attempt, RASCS_OpenPort, ERROR_AUTHENTICATION_FAILURE);
                    return;
                }
                args.insert(args.end(), {"passwd-file", passwordFile.Path()});
            }
        }
        Set(attempt, RASCS_ConnectDevice, PENDING);
        if (!attempt.up.Start(args)) {
            Set(attempt, RASCS_ConnectDevice, Stopping(attempt) ? ERROR_USER_DISCONNECTION : ERROR_PORT_NOT_AVAILABLE);
            return;
        }
        int status = attempt.up.Wait();
        if (status == 0)
            Set(attempt, RASCS_Connected, 0);
        else
            Set(attempt, RASCS_ConnectDevice, Stopping(attempt) ? ERROR_USER_DISCONNECTION : ErrorOfNmcliStatus(status));
    }

    std::mutex m_lock;
    std::uintptr_t m_lastId = 0;
    std::map<std::uintptr_t, std::unique_ptr<Attempt>> m_attempts;
};

AttemptTable& Table()
{
    static AttemptTable table;
    return table;
}

} // namespace

HRASCONN StartAttempt(const std::string& entry, const std::string& password, RASDIALFUNC notifier)
{
    auto attempt = std::make_unique<Attempt>();
    attempt->state.entry = entry;
    attempt->password = password;
    attempt->notifier = notifier;
    return Table().Add(std::move(attempt));
}

bool ReadAttempt(HRASCONN handle, AttemptState* state)
{
    return Table().Read(handle, state);
}

std::vector<std::pair<HRASCONN, AttemptState>> ListAttempts()
{
    return Table().List();
}

bool EndAttempt(HRASCONN handle, std::string* entry)
{
    std::unique_ptr<Attempt> attempt = Table().Take(handle);
    if (!attempt)
        return false;
    Table().Stop(*attempt);
    *entry = attempt->state.entry;
    return true;
}

DWORD ErrorOfNmcliStatus(int status)
{
    switch (status) {
    case 0:
        return 0;
    case kNmcliTimeout:
        return ERROR_NO_ANSWER;
    case kNmcliActivationFailed:
        return ERROR_PORT_DISCONNECTED;
    case kNmcliNotFound:
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    case kNmcliNoManager:
    case kNmcliNotRun:
        return ERROR_PORT_NOT_AVAILABLE;
    case kNmcliKilled:
        return ERROR_USER_DISCONNECTION;
    case kNmcliUnknownError:
    default:
        return ERROR_UNKNOWN;
    }
}

} // namespace qv::ras
