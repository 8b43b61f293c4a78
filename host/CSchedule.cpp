#include "host/CSchedule.h"

#include "mailstore/ProductRegistry.h"
#include "host/ScheduleDue.h"
#include "platform/sync/Sync.h"

#include <cstring>
#include <ctime>

namespace {

std::int64_t SystemNow()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Four little-endian int32 as stored in "Period".
void PackPeriod(const std::int32_t (&values)[4], BYTE (&bytes)[16])
{
    for (int i = 0; i < 4; ++i) {
        auto v = static_cast<std::uint32_t>(values[i]);
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<BYTE>(v >> (8 * b));
    }
}

void UnpackPeriod(const BYTE (&bytes)[16], std::int32_t (&values)[4])
{
    for (int i = 0; i < 4; ++i) {
        std::uint32_t v = 0;
        for (int b = 0; b < 4; ++b)
            v |= static_cast<std::uint32_t>(bytes[i * 4 + b]) << (8 * b);
        values[i] = static_cast<std::int32_t>(v);
    }
}

// A value of exactly this type and size; false otherwise.
bool ReadExact(HKEY key, const char* name, DWORD type, void* data, DWORD size)
{
    DWORD actualType = REG_NONE;
    DWORD actualSize = size;
    LONG rc = RegQueryValueExA(key, name, nullptr, &actualType, static_cast<BYTE*>(data), &actualSize);
    return rc == ERROR_SUCCESS && actualType == type && actualSize == size;
}

} // namespace

CSchedule::CSchedule(const char* name, const Defaults& defaults, Clock clock)
    : m_name(name), m_keyPath(std::string(qv::kProductKeyPath) + "\\Schedule\\" + name),
      m_clock(clock ? std::move(clock) : Clock(SystemNow))
{
    m_lastEvent = Now();
    SetPeriod(defaults.startHour, defaults.startMinute, defaults.endHour, defaults.endMinute);
    SetInterval(defaults.interval);
    SetDays(defaults.days);
    m_suspend = defaults.suspend;
    m_stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_pollingEnded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

CSchedule::~CSchedule()
{
    // Derived destructors have stopped the thread already; this only guards a schedule whose
    // derived part never started one or forgot to.
    RequestStop();
    if (m_polling.joinable())
        m_polling.join();
    CloseHandle(m_stopEvent);
    CloseHandle(m_pollingEnded);
}

bool CSchedule::ReadDword(HKEY key, const char* name, DWORD* value)
{
    return ReadExact(key, name, REG_DWORD, value, sizeof *value);
}

void CSchedule::WriteDword(HKEY key, const char* name, DWORD value)
{
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

bool CSchedule::LoadFields(HKEY key)
{
    int read = 0;
    DWORD lastEvent = 0;
    if (ReadDword(key, "LastEvent", &lastEvent)) {
        m_lastEvent = lastEvent;
        ++read;
    }
    BYTE periodBytes[16];
    if (ReadExact(key, "Period", REG_BINARY, periodBytes, sizeof periodBytes)) {
        std::int32_t period[4];
        UnpackPeriod(periodBytes, period);
        SetPeriod(period[0], period[1], period[2], period[3]);
        ++read;
    }
    BYTE interval[2];
    if (ReadExact(key, "Interval", REG_BINARY, interval, sizeof interval)) {
        SetInterval(static_cast<unsigned>(interval[0] | (interval[1] << 8)));
        ++read;
    }
    BYTE days = 0;
    if (ReadExact(key, "Days", REG_BINARY, &days, sizeof days)) {
        SetDays(days);
        ++read;
    }
    DWORD suspend = 0;
    if (ReadDword(key, "Suspend", &suspend)) {
        m_suspend = static_cast<std::int32_t>(suspend);
        ++read;
    }
    return read == 5;
}

bool CSchedule::Load()
{
    HKEY key = nullptr;
    bool all = false;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        all = LoadFields(key);
        RegCloseKey(key);
    }
    PullBackFutureLastEvent(Now());
    return all;
}

void CSchedule::PullBackFutureLastEvent(std::int64_t now)
{
    if (m_lastEvent > now) {
        m_lastEvent = now; // the clock was set back: the next event comes one interval from now
        Save();
    }
}

bool CSchedule::LoadAll()
{
    if (!Load())
        return false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        LoadExtra(key);
        RegCloseKey(key);
    }
    return true;
}

bool CSchedule::Save()
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, m_keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    WriteDword(key, "LastEvent", static_cast<DWORD>(m_lastEvent.load()));
    std::int32_t period[4] = {m_period[0], m_period[1], m_period[2], m_period[3]};
    BYTE periodBytes[16];
    PackPeriod(period, periodBytes);
    LONG rc = RegSetValueExA(key, "Period", 0, REG_BINARY, periodBytes, sizeof periodBytes);
    std::uint16_t interval = m_interval;
    const BYTE intervalBytes[2] = {static_cast<BYTE>(interval & 0xFF), static_cast<BYTE>(interval >> 8)};
    if (rc == ERROR_SUCCESS)
        rc = RegSetValueExA(key, "Interval", 0, REG_BINARY, intervalBytes, sizeof intervalBytes);
    const BYTE days = m_days;
    if (rc == ERROR_SUCCESS)
        rc = RegSetValueExA(key, "Days", 0, REG_BINARY, &days, sizeof days);
    WriteDword(key, "Suspend", static_cast<DWORD>(m_suspend.load()));
    SaveExtra(key);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

bool CSchedule::IsDue()
{
    // At every look, not only at start: a clock corrected while the relay runs (NTP after a boot
    // with a wrong clock) would otherwise hold every event back for as long as the jump.
    const std::int64_t now = Now();
    PullBackFutureLastEvent(now);
    if (m_suspend != 0 || m_armed == 0)
        return false;
    qv::schedule::ScheduleTimes times;
    times.lastEvent = m_lastEvent;
    GetPeriod(&times.startHour, &times.startMinute, &times.endHour, &times.endMinute);
    times.interval = m_interval;
    times.days = m_days;
    std::int64_t slot = 0;
    if (!qv::schedule::IsDueAt(times, now, &slot) || !TakesDueEvent())
        return false;
    m_lastEvent = slot;
    Save();
    return true;
}

void CSchedule::StartPolling()
{
    m_polling = std::thread([this] { PollingLoop(); });
}

void CSchedule::PollingLoop()
{
    SetCurrentThreadPriority(THREAD_PRIORITY_LOWEST);
    while (!IsStopRequested()) {
        // An event the work took is run, also when a stop comes meanwhile: the work then ends
        // at its first look at the stop.
        if (!IsStopRequested() && IsDue())
            Run();
        if (WaitForSingleObject(m_stopEvent, kPollMs) == WAIT_OBJECT_0)
            break;
    }
    SetEvent(m_pollingEnded);
}

void CSchedule::RequestStop()
{
    m_stopRequested = 1;
    SetEvent(m_stopEvent);
}

bool CSchedule::JoinPolling(DWORD timeoutMs)
{
    if (!m_polling.joinable())
        return true;
    if (WaitForSingleObject(m_pollingEnded, timeoutMs) != WAIT_OBJECT_0)
        return false;
    m_polling.join();
    return true;
}

bool CSchedule::Stop(DWORD timeoutMs)
{
    RequestStop();
    return JoinPolling(timeoutMs);
}
