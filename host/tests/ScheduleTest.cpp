// The schedules: the due rule as a table over fixed clocks, the stored record, and the polling
// thread.

#include "host/CDeleteMailSchedule.h"
#include "host/CPullMailSchedule.h"
#include "host/ScheduleDue.h"
#include "HostTestSupport.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>

namespace {

using qv::schedule::IsDueAt;
using qv::schedule::ScheduleTimes;

// Seconds since 1970 of a local time "YYYY-MM-DD HH:MM[:SS]" in time zone tz.
std::int64_t At(const char* tz, const char* local)
{
    setenv("TZ", tz, 1);
    tzset();
    std::tm tm{};
    int seconds = 0;
    int fields = std::sscanf(local, "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                             &tm.tm_min, &seconds);
    EXPECT_GE(fields, 5) << local;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_sec = seconds;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

ScheduleTimes Times(int sh, int sm, int eh, int em, unsigned interval, unsigned days = 0x7F)
{
    ScheduleTimes t;
    t.startHour = sh;
    t.startMinute = sm;
    t.endHour = eh;
    t.endMinute = em;
    t.interval = interval;
    t.days = days;
    return t;
}

struct DueCase {
    const char* label;
    const char* tz;
    ScheduleTimes times;
    const char* lastEvent;
    const char* now;
    const char* slot; // null: not due
};

constexpr const char* kUtc = "UTC";
constexpr const char* kBerlin = "Europe/Berlin";

// 2026-03-09 is a Monday. Europe/Berlin goes to summer time on 2026-03-29 at 02:00 and back on
// 2026-10-25 at 03:00.
const DueCase kDueCases[] = {
    // A window across midnight, 22:00 to 02:00, every hour.
    {"22:00 opens the window", kUtc, Times(22, 0, 2, 0, 60), "2026-03-01 00:00", "2026-03-09 22:00", "2026-03-09 22:00"},
    {"23:00, an hour later", kUtc, Times(22, 0, 2, 0, 60), "2026-03-09 22:00", "2026-03-09 23:00", "2026-03-09 23:00"},
    {"23:30, half an interval", kUtc, Times(22, 0, 2, 0, 60), "2026-03-09 23:00", "2026-03-09 23:30", nullptr},
    {"00:00 after midnight", kUtc, Times(22, 0, 2, 0, 60), "2026-03-09 23:00", "2026-03-10 00:00", "2026-03-10 00:00"},
    {"02:00 closes the window", kUtc, Times(22, 0, 2, 0, 60), "2026-03-10 01:00", "2026-03-10 02:00", "2026-03-10 02:00"},
    {"03:00 is outside", kUtc, Times(22, 0, 2, 0, 60), "2026-03-10 02:00", "2026-03-10 03:00", nullptr},
    {"21:59 is outside", kUtc, Times(22, 0, 2, 0, 60), "2026-03-01 00:00", "2026-03-09 21:59", nullptr},
    {"01:30 after a pause keeps to the grid", kUtc, Times(22, 0, 2, 0, 60), "2026-03-09 20:00", "2026-03-10 01:30",
     "2026-03-10 01:00"},
    // Start equal to end: once a day, in that minute.
    {"08:00 once a day", kUtc, Times(8, 0, 8, 0, 60), "2026-03-08 08:00", "2026-03-09 08:00", "2026-03-09 08:00"},
    {"08:00:30 already done", kUtc, Times(8, 0, 8, 0, 60), "2026-03-09 08:00", "2026-03-09 08:00:30", nullptr},
    {"08:01 is past the minute", kUtc, Times(8, 0, 8, 0, 60), "2026-03-08 08:00", "2026-03-09 08:01", nullptr},
    // Interval 0: every minute of the window.
    {"interval 0 at 09:17", kUtc, Times(9, 0, 10, 0, 0), "2026-03-09 09:16", "2026-03-09 09:17", "2026-03-09 09:17"},
    {"interval 0 within the minute", kUtc, Times(9, 0, 10, 0, 0), "2026-03-09 09:17", "2026-03-09 09:17:40", nullptr},
    {"interval 0 at the end", kUtc, Times(9, 0, 10, 0, 0), "2026-03-09 09:59", "2026-03-09 10:00", "2026-03-09 10:00"},
    // The grid starts at the window's start.
    {"hourly grid from 08:00", kUtc, Times(8, 0, 17, 0, 60), "2026-03-09 09:00", "2026-03-09 10:42", "2026-03-09 10:00"},
    {"45-minute grid", kUtc, Times(8, 0, 17, 0, 45), "2026-03-09 08:45", "2026-03-09 09:50", "2026-03-09 09:30"},
    {"a LastEvent in the future", kUtc, Times(8, 0, 17, 0, 60), "2026-03-09 12:00", "2026-03-09 11:00", nullptr},
    // Days.
    {"no day", kUtc, Times(0, 0, 23, 59, 60, 0x00), "2026-03-01 00:00", "2026-03-09 12:00", nullptr},
    {"bit 7 only", kUtc, Times(0, 0, 23, 59, 60, 0x80), "2026-03-01 00:00", "2026-03-09 12:00", nullptr},
    // Clock change days: the day before is a calendar day and the grid counts real minutes.
    {"spring: 90-minute grid from yesterday's 22:00", kBerlin, Times(22, 0, 6, 0, 90), "2026-03-29 01:30",
     "2026-03-29 04:00", "2026-03-29 03:30"},
    {"autumn: hourly grid across the repeated hour", kBerlin, Times(0, 0, 23, 59, 60), "2026-10-25 10:30",
     "2026-10-25 12:00", "2026-10-25 12:00"},
    {"autumn: 90-minute grid across the repeated hour", kBerlin, Times(0, 0, 23, 59, 90), "2026-10-25 09:00",
     "2026-10-25 12:00", "2026-10-25 11:00"},
};

TEST(ScheduleDueTest, TableOverFixedClocks)
{
    for (const DueCase& c : kDueCases) {
        SCOPED_TRACE(c.label);
        ScheduleTimes times = c.times;
        times.lastEvent = At(c.tz, c.lastEvent);
        std::int64_t slot = -1;
        const bool due = IsDueAt(times, At(c.tz, c.now), &slot);
        if (!c.slot) {
            EXPECT_FALSE(due);
            continue;
        }
        ASSERT_TRUE(due);
        EXPECT_EQ(slot, At(c.tz, c.slot));
    }
}

TEST(ScheduleDueTest, EveryWeekdayBitMatchesOnlyItsDay)
{
    // 2026-03-08 is a Sunday (bit 0) ... 2026-03-14 a Saturday (bit 6).
    for (unsigned bit = 0; bit < 7; ++bit) {
        for (int day = 8; day <= 14; ++day) {
            SCOPED_TRACE("bit " + std::to_string(bit) + ", March " + std::to_string(day));
            ScheduleTimes times = Times(0, 0, 23, 59, 60, 1u << bit);
            times.lastEvent = At(kUtc, "2026-03-01 00:00");
            const std::string now = "2026-03-" + std::to_string(day) + " 12:00";
            std::int64_t slot = 0;
            EXPECT_EQ(IsDueAt(times, At(kUtc, now.c_str()), &slot), static_cast<unsigned>(day - 8) == bit);
        }
    }
}

TEST(ScheduleDueTest, CrossMidnightWindowIsDueAtEachHourOfTheNight)
{
    // Polled minute by minute through a night, as the polling thread would.
    ScheduleTimes times = Times(22, 0, 2, 0, 60);
    times.lastEvent = At(kUtc, "2026-03-09 12:00");
    std::vector<std::int64_t> events;
    for (std::int64_t now = At(kUtc, "2026-03-09 20:00"); now <= At(kUtc, "2026-03-10 04:00"); now += 60) {
        std::int64_t slot = 0;
        if (IsDueAt(times, now, &slot)) {
            times.lastEvent = slot;
            events.push_back(slot);
        }
    }
    const std::vector<std::int64_t> expected = {At(kUtc, "2026-03-09 22:00"), At(kUtc, "2026-03-09 23:00"),
                                                At(kUtc, "2026-03-10 00:00"), At(kUtc, "2026-03-10 01:00"),
                                                At(kUtc, "2026-03-10 02:00")};
    EXPECT_EQ(events, expected);
}

// ---- The schedule objects and their registry key ----

class ScheduleRecordTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        qv::test::UseNewInstallFolder(); // the log of a deletion run goes there
    }

    static std::int64_t Clock() { return s_now.load(); }

    static DWORD ReadDword(const std::string& keyPath, const char* name)
    {
        HKEY key = nullptr;
        DWORD value = 0xDEADBEEF, size = sizeof value, type = REG_NONE;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
            RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
            RegCloseKey(key);
        }
        return value;
    }
    static std::vector<BYTE> ReadBinary(const std::string& keyPath, const char* name)
    {
        HKEY key = nullptr;
        std::vector<BYTE> bytes(64);
        DWORD size = static_cast<DWORD>(bytes.size()), type = REG_NONE;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return {};
        LONG rc = RegQueryValueExA(key, name, nullptr, &type, bytes.data(), &size);
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS || type != REG_BINARY)
            return {};
        bytes.resize(size);
        return bytes;
    }
    static void WriteDword(const std::string& keyPath, const char* name, DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }

    static inline std::atomic<std::int64_t> s_now{0};
};

TEST_F(ScheduleRecordTest, DefaultsWithAnEmptyKey)
{
    s_now = At(kUtc, "2026-03-09 12:00");
    CPullMailSchedule pull(nullptr, Clock);
    int sh, sm, eh, em;
    pull.GetPeriod(&sh, &sm, &eh, &em);
    EXPECT_EQ((std::vector<int>{sh, sm, eh, em}), (std::vector<int>{8, 0, 17, 0}));
    EXPECT_EQ(pull.GetInterval(), 60u);
    EXPECT_EQ(pull.GetDays(), 0x7Fu);
    EXPECT_EQ(pull.GetSuspend(), 1);
    EXPECT_EQ(pull.GetLastEvent(), s_now.load());
    EXPECT_EQ(pull.GetPullFailed(), 0);

    CDeleteMailSchedule deletion(nullptr, Clock);
    deletion.GetPeriod(&sh, &sm, &eh, &em);
    EXPECT_EQ((std::vector<int>{sh, sm, eh, em}), (std::vector<int>{0, 0, 23, 59}));
    EXPECT_EQ(deletion.GetInterval(), 17u);
    EXPECT_EQ(deletion.GetDays(), 0x7Fu);
    EXPECT_EQ(deletion.GetSuspend(), 0);
    EXPECT_EQ(deletion.GetDeleteDelay(), 0);
}

TEST_F(ScheduleRecordTest, SavedLayoutAndReload)
{
    s_now = At(kUtc, "2026-03-09 12:00");
    {
        CPullMailSchedule pull(nullptr, Clock);
        pull.SetPeriod(22, 15, 2, 30);
        pull.SetInterval(0x1234);
        pull.SetDays(0x2A);
        pull.SetSuspend(0);
        ASSERT_TRUE(pull.Save());
    }
    const std::string key = "Software\\Zantor\\Quorvex\\Schedule\\PullEmail";
    EXPECT_EQ(ReadBinary(key, "Period"),
              (std::vector<BYTE>{22, 0, 0, 0, 15, 0, 0, 0, 2, 0, 0, 0, 30, 0, 0, 0}));
    EXPECT_EQ(ReadBinary(key, "Interval"), (std::vector<BYTE>{0x34, 0x12}));
    EXPECT_EQ(ReadBinary(key, "Days"), (std::vector<BYTE>{0x2A}));
    EXPECT_EQ(ReadDword(key, "Suspend"), 0u);
    EXPECT_EQ(ReadDword(key, "LastEvent"), static_cast<DWORD>(s_now.load()));
    EXPECT_EQ(ReadDword(key, "PullFailed"), 0u);

    CPullMailSchedule again(nullptr, Clock);
    int sh, sm, eh, em;
    again.GetPeriod(&sh, &sm, &eh, &em);
    EXPECT_EQ((std::vector<int>{sh, sm, eh, em}), (std::vector<int>{22, 15, 2, 30}));
    EXPECT_EQ(again.GetInterval(), 0x1234u);
    EXPECT_EQ(again.GetDays(), 0x2Au);
    EXPECT_EQ(again.GetSuspend(), 0);
}

TEST_F(ScheduleRecordTest, LastEventAfterNowIsResetAtLoad)
{
    s_now = At(kUtc, "2026-03-09 12:00");
    {
        CPullMailSchedule pull(nullptr, Clock);
        ASSERT_TRUE(pull.Save());
    }
    WriteDword("Software\\Zantor\\Quorvex\\Schedule\\PullEmail", "LastEvent",
               static_cast<DWORD>(At(kUtc, "2026-03-10 12:00")));
    CPullMailSchedule pull(nullptr, Clock);
    EXPECT_EQ(pull.GetLastEvent(), s_now.load());
    EXPECT_EQ(ReadDword("Software\\Zantor\\Quorvex\\Schedule\\PullEmail", "LastEvent"),
              static_cast<DWORD>(s_now.load()));
}

// The clock corrected while the relay runs: the last check at 12:00 on a clock three hours fast,
// then the clock set to 09:00. The next check comes one interval after the correction, not one
// interval after 12:00, for either schedule.
template <class Schedule>
void ExpectClockSetBackLeavesTheNextEventOneIntervalAway(std::atomic<std::int64_t>& now,
                                                         CSchedule::Clock clock)
{
    now = At(kUtc, "2026-03-09 11:00");
    Schedule schedule(nullptr, clock);
    ASSERT_TRUE(schedule.Stop(5000)); // the test looks by itself, and no work runs
    schedule.SetPeriod(0, 0, 23, 59);
    schedule.SetInterval(10);
    schedule.SetSuspend(0);
    schedule.Arm();
    now = At(kUtc, "2026-03-09 12:00");
    ASSERT_TRUE(schedule.IsDue());
    now = At(kUtc, "2026-03-09 09:00");
    EXPECT_FALSE(schedule.IsDue());
    EXPECT_EQ(schedule.GetLastEvent(), now.load());
    now = At(kUtc, "2026-03-09 09:09");
    EXPECT_FALSE(schedule.IsDue());
    now = At(kUtc, "2026-03-09 09:10");
    EXPECT_TRUE(schedule.IsDue());
    EXPECT_EQ(schedule.GetLastEvent(), At(kUtc, "2026-03-09 09:10"));
}

TEST_F(ScheduleRecordTest, AClockSetBackWhileRunningDelaysNoEventBeyondOneInterval)
{
    {
        SCOPED_TRACE("PullEmail");
        ExpectClockSetBackLeavesTheNextEventOneIntervalAway<CPullMailSchedule>(s_now, Clock);
    }
    {
        SCOPED_TRACE("DeleteEmail");
        ExpectClockSetBackLeavesTheNextEventOneIntervalAway<CDeleteMailSchedule>(s_now, Clock);
    }
    // Suspended, the record is set right all the same, and saved.
    s_now = At(kUtc, "2026-03-09 12:00");
    CPullMailSchedule pull(nullptr, Clock);
    ASSERT_TRUE(pull.Stop(5000));
    ASSERT_TRUE(pull.Save());
    s_now = At(kUtc, "2026-03-09 09:00");
    pull.SetSuspend(1);
    EXPECT_FALSE(pull.IsDue());
    EXPECT_EQ(ReadDword("Software\\Zantor\\Quorvex\\Schedule\\PullEmail", "LastEvent"),
              static_cast<DWORD>(s_now.load()));
}

TEST_F(ScheduleRecordTest, DeleteDelayAboveTwentySevenIsIgnoredAndSuspendIsForcedOff)
{
    s_now = At(kUtc, "2026-03-09 12:00");
    const std::string key = "Software\\Zantor\\Quorvex\\Schedule\\DeleteEmail";
    {
        CDeleteMailSchedule deletion(nullptr, Clock);
        deletion.SetDeleteDelay(5);
        deletion.SetSuspend(1);
        ASSERT_TRUE(deletion.Save());
    }
    EXPECT_EQ(CDeleteMailSchedule(nullptr, Clock).GetDeleteDelay(), 5);
    EXPECT_EQ(CDeleteMailSchedule(nullptr, Clock).GetSuspend(), 0);
    WriteDword(key, "DeleteDelay", 27);
    EXPECT_EQ(CDeleteMailSchedule(nullptr, Clock).GetDeleteDelay(), 27);
    WriteDword(key, "DeleteDelay", 28);
    EXPECT_EQ(CDeleteMailSchedule(nullptr, Clock).GetDeleteDelay(), 0);
}

TEST_F(ScheduleRecordTest, NeverDueBeforeArmingNorWhileSuspended)
{
    s_now = At(kUtc, "2026-03-09 12:00");
    CPullMailSchedule pull(nullptr, Clock);
    pull.SetPeriod(0, 0, 23, 59);
    pull.SetSuspend(0);
    s_now = At(kUtc, "2026-03-09 14:00");
    EXPECT_FALSE(pull.IsDue());
    pull.Arm();
    pull.SetSuspend(1);
    EXPECT_FALSE(pull.IsDue());
    pull.SetSuspend(0);
    EXPECT_TRUE(pull.IsDue());
    EXPECT_EQ(pull.GetLastEvent(), At(kUtc, "2026-03-09 14:00"));
    EXPECT_FALSE(pull.IsDue());
}

TEST_F(ScheduleRecordTest, PollingThreadRunsTheWorkOnceArmed)
{
    s_now = At(kUtc, "2026-03-09 12:00");
    CDeleteMailSchedule deletion(nullptr, Clock);
    deletion.SetMessagePause(0);
    s_now = At(kUtc, "2026-03-09 12:34");
    const std::int64_t before = deletion.GetLastEvent();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(deletion.GetLastEvent(), before) << "due before it was armed";
    deletion.Arm();
    // The thread tests every 2 seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (deletion.GetLastEvent() == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // 00:00 + 44 steps of 17 minutes: 12:28 is the slot of 12:34.
    EXPECT_EQ(deletion.GetLastEvent(), At(kUtc, "2026-03-09 12:28"));
    EXPECT_TRUE(deletion.Stop(5000));
}

} // namespace
