#pragma once
// CSchedule: the base of the host's two schedules (PullEmail, DeleteEmail). A schedule is a
// record (when it is due, see ScheduleDue.h), kept in the registry under
// HKEY_LOCAL_MACHINE "Software\Zantor\Quorvex\Schedule\<name>", and a polling thread that wakes
// every 2 seconds and runs the schedule's work when it is due. A schedule is never due before
// the host arms it, nor while Suspend is set.
//
// Stored values (missing ones keep the defaults; a value of another type or size is ignored):
//   "LastEvent" REG_DWORD, "Period" REG_BINARY 16 (start hour, start minute, end hour, end minute,
//   four little-endian int32), "Interval" REG_BINARY 2, "Days" REG_BINARY 1, "Suspend" REG_DWORD,
//   and what a derived schedule adds (SaveExtra).
//
// Threads: the console edits the fields in place from its thread while the polling thread reads
// them; each field is a single atomic word. The polling thread is started by the derived
// constructor once the whole object exists (StartPolling), and every derived destructor stops
// and joins it (Stop) before its own members go, so the thread never runs on a part-destroyed
// object. Stop is bounded: a caller that gets false must not destroy the schedule.

#include "platform/registry/Registry.h"
#include "platform/wintypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

class CSchedule {
public:
    // The current time in seconds since 1970 (UTC); injected by tests.
    using Clock = std::function<std::int64_t()>;
    // The record a schedule has when its key holds no values.
    struct Defaults {
        int startHour, startMinute, endHour, endMinute;
        unsigned interval;
        unsigned days;
        int suspend;
    };

    virtual ~CSchedule();
    CSchedule(const CSchedule&) = delete;
    CSchedule& operator=(const CSchedule&) = delete;

    const std::string& GetName() const { return m_name; }
    // The registry path of the schedule's key under HKEY_LOCAL_MACHINE.
    const std::string& GetKeyPath() const { return m_keyPath; }

    // The record, edited in place by the console.
    std::int64_t GetLastEvent() const { return m_lastEvent; }
    // Inline, like the other accessors: the console edits the record from its own library.
    void GetPeriod(int* startHour, int* startMinute, int* endHour, int* endMinute) const
    {
        *startHour = m_period[0];
        *startMinute = m_period[1];
        *endHour = m_period[2];
        *endMinute = m_period[3];
    }
    void SetPeriod(int startHour, int startMinute, int endHour, int endMinute)
    {
        m_period[0] = startHour;
        m_period[1] = startMinute;
        m_period[2] = endHour;
        m_period[3] = endMinute;
    }
    unsigned GetInterval() const { return m_interval; }
    void SetInterval(unsigned minutes) { m_interval = static_cast<std::uint16_t>(minutes); }
    unsigned GetDays() const { return m_days; }
    void SetDays(unsigned mask) { m_days = static_cast<std::uint8_t>(mask); }
    int GetSuspend() const { return m_suspend; }
    void SetSuspend(int suspend) { m_suspend = suspend; }

    // The component manager arms both schedules StartupDelay seconds after start-up.
    void Arm() { m_armed = 1; }
    bool IsArmed() const { return m_armed != 0; }

    // Reads the five values; true only when all five were read. A LastEvent later than now (the
    // clock was set back) becomes now and is saved at once.
    bool Load();
    // Creates the key when needed and writes the five values and the derived schedule's own.
    bool Save();
    // Due now (armed, not suspended, and the rule of ScheduleDue.h), and does the schedule's work
    // take the event (TakesDueEvent)? Then LastEvent becomes the grid slot of now and the
    // schedule is saved. An event the work cannot take leaves the slot untaken: the schedule is
    // due again at the next look. A LastEvent later than now becomes now first, as at Load,
    // whether or not the schedule is armed.
    bool IsDue();

    // The schedule's cancel: stops the work in progress as soon as possible.
    virtual void Cancel() = 0;
    // The schedule's work, run by the polling thread when the schedule is due.
    virtual void Run() = 0;

    // Asks every thread of the schedule to end; work in progress stops at its next check.
    virtual void RequestStop();
    bool IsStopRequested() const { return m_stopRequested != 0; }
    // RequestStop, then waits up to timeoutMs in all for the schedule's threads to end. True when
    // they have ended (and were joined): only then may the schedule be destroyed.
    virtual bool Stop(DWORD timeoutMs);

protected:
    static constexpr unsigned kEveryDay = 0x7F;
    static constexpr DWORD kPollMs = 2000;

    CSchedule(const char* name, const Defaults& defaults, Clock clock);

    // Starts the polling thread; the derived constructor calls it last.
    void StartPolling();
    // Waits up to timeoutMs for the polling thread to end and joins it; true when it has ended
    // or never ran.
    bool JoinPolling(DWORD timeoutMs);
    std::int64_t Now() const { return m_clock(); }

    // Asked by IsDue when the schedule is due, before the slot is taken: whether the work takes
    // this event, to run it on the polling thread (Run, which the polling thread calls next) or
    // after work under way. False leaves the event to the next look.
    virtual bool TakesDueEvent() { return true; }

    // What a derived schedule stores beside the five values.
    virtual void LoadExtra(HKEY /*key*/) {}
    virtual void SaveExtra(HKEY /*key*/) {}
    // Reads a REG_DWORD value of the key; false when missing or of another type or size.
    static bool ReadDword(HKEY key, const char* name, DWORD* value);
    static void WriteDword(HKEY key, const char* name, DWORD value);
    // Load, then, when all five values were read, the derived schedule's own (LoadExtra). The
    // derived constructor calls it.
    bool LoadAll();

private:
    void PollingLoop();
    // A LastEvent later than now (the clock was set back) becomes now and is saved.
    void PullBackFutureLastEvent(std::int64_t now);
    bool LoadFields(HKEY key);

    std::string m_name;
    std::string m_keyPath;
    Clock m_clock;

    std::atomic<std::int64_t> m_lastEvent{0};
    std::atomic<std::int32_t> m_period[4];
    std::atomic<std::uint16_t> m_interval{0};
    std::atomic<std::uint8_t> m_days{0};
    std::atomic<std::int32_t> m_suspend{0};
    std::atomic<std::int32_t> m_armed{0};

    std::atomic<int> m_stopRequested{0};
    HANDLE m_stopEvent = nullptr;   // manual reset: set when the threads must end
    HANDLE m_pollingEnded = nullptr; // manual reset: set by the polling thread as it ends
    std::thread m_polling;
};
