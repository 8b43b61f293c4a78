#pragma once
// CDeleteMailSchedule: the DeleteEmail schedule. When due it deletes the delivered messages
// (state 5) whose message file has existed for at least DeleteDelay days, with their rows, their
// message file and their decoded part files; a message whose file is gone loses its rows and
// part files at once.
//
// Defaults: 00:00 to 23:59, every 17 minutes, every day; never suspended. "DeleteDelay"
// (REG_DWORD, days) is taken from the key only when it is 0 to 27.

#include "host/CSchedule.h"

#include <atomic>
#include <cstdint>

class CDBConnection;
class CMsg;
struct IUtility;

class CDeleteMailSchedule final : public CSchedule {
public:
    static constexpr int kMaxDeleteDelay = 27;

    CDeleteMailSchedule(IUtility* utility, Clock clock = {});
    // Stops the polling thread (waiting as long as it takes), then saves the schedule.
    ~CDeleteMailSchedule() override;

    // Sets the stop request: a deletion run ends after the message it is at.
    void Cancel() override { m_stopDeleting = 1; }
    // One deletion run.
    void Run() override;

    int GetDeleteDelay() const { return m_deleteDelay; }
    void SetDeleteDelay(int days) { m_deleteDelay = days; }
    // The pause before each message of a run (250 ms), so a run never loads the machine.
    void SetMessagePause(DWORD milliseconds) { m_pauseMs = milliseconds; }

    // Deletes the expired delivered messages of every user, on a connection of its own.
    void DeleteOldMessages();
    // Deletes the message's decoded part files and then its rows (the message file is the
    // caller's). The result of the rows' deletion; 0, with the rows kept, when a part file
    // cannot be deleted.
    int DeleteMessage(CDBConnection* connection, CMsg* message);

protected:
    void SaveExtra(HKEY key) override;
    void LoadExtra(HKEY key) override;

private:
    void ExamineMessage(CDBConnection* connection, long id);
    bool StopRequested() const { return m_stopDeleting != 0 || IsStopRequested(); }

    IUtility* m_utility;
    std::atomic<int> m_deleteDelay{0};
    std::atomic<int> m_stopDeleting{0};
    std::atomic<DWORD> m_pauseMs{250};
};
