#pragma once
// PrintProgress: how far the PrintWorker got in one print step. The PrintWorker reports
// "Printing message <n> of <count>." as its status before each message it prints (in ID order);
// the transaction watches those texts while the print step runs, so that after a cancel it
// knows which of the messages chosen for printing were reached.

#include "host/CComponentManager.h"

#include <atomic>
#include <cstddef>

class PrintProgress final : public qv::host::IStatusWatcher {
public:
    void Observe(const char* text) override;

    // How many of the toPrint messages (in ID order) the print step began. Without a progress
    // text: all of them when it was not interrupted, none when it was (they print next time).
    std::size_t Started(std::size_t toPrint, bool interrupted) const;

private:
    std::atomic<unsigned> m_highest{0};
    std::atomic<bool> m_seen{false};
};
