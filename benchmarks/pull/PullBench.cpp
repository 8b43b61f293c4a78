// qv_pull_bench SERVER USER PASSWORD: one pull of the account, as the relay's mail transaction
// makes it, into the installation that QUORVEX_REGISTRY names ("Install Directory", the data
// source of the database settings).
//
// Prints, one "name value" per line:
//   seconds      the whole pull (log-on to log-off and the last records written)
//   stored       the Message rows in state 1 after the pull
//   first_ms     the mean cost of one of the first K messages, in milliseconds
//   last_ms      the mean cost of one of the last K messages
//   window       K: 1,000, or half the messages when there are fewer than 2,000
//   rss_peak_kb  the program's peak resident size
// A message's cost is the time from the status text that announces it ("Getting message i of
// n.") to the next one, or to "Logging off." for the last.

#include "interfaces/tests/NullUtility.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/CMsg.h"
#include "popfetch/CPollPopDepot.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Records when each message was announced and when the session logged off.
class TimingHost : public qv::test::NullUtility {
public:
    HRESULT SetStatus(const char* text) override
    {
        unsigned place = 0, count = 0;
        if (std::sscanf(text, "Getting message %u of %u.", &place, &count) == 2)
            m_starts.push_back(Clock::now());
        else if (std::strcmp(text, "Logging off.") == 0)
            m_end = Clock::now();
        return S_OK;
    }

    // The mean cost of messages [from, from + n) in milliseconds.
    double MeanMs(std::size_t from, std::size_t n) const
    {
        const Clock::time_point end = from + n < m_starts.size() ? m_starts[from + n] : m_end;
        return std::chrono::duration<double, std::milli>(end - m_starts[from]).count() / static_cast<double>(n);
    }
    std::size_t Announced() const { return m_starts.size(); }

private:
    std::vector<Clock::time_point> m_starts;
    Clock::time_point m_end{};
};

long PeakRssKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: qv_pull_bench SERVER USER PASSWORD\n");
        return 2;
    }
    if (!CDBEnvironment::DBStartupFromSettings()) {
        std::fprintf(stderr, "qv_pull_bench: no database environment\n");
        return 1;
    }
    TimingHost host;
    auto* depot = new CPollPopDepot();
    depot->Startup(&host);
    int newMail = 0;
    const Clock::time_point start = Clock::now();
    const HRESULT hr = depot->GetMessages(argv[1], argv[2], argv[3], &newMail, 1);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    depot->Release();
    if (FAILED(hr)) {
        std::fprintf(stderr, "qv_pull_bench: the pull failed (0x%08lx)\n", static_cast<unsigned long>(hr));
        return 1;
    }
    long stored = 0;
    {
        CDBConnection connection;
        CMsg counter;
        stored = counter.DBGetMsgCount(1, eStateNew, &connection);
    }
    const std::size_t n = host.Announced();
    const std::size_t window = n >= 2000 ? 1000 : n / 2;
    std::printf("seconds %.3f\nstored %ld\nwindow %zu\n", seconds, stored, window);
    if (window > 0)
        std::printf("first_ms %.4f\nlast_ms %.4f\n", host.MeanMs(0, window), host.MeanMs(n - window, window));
    std::printf("rss_peak_kb %ld\n", PeakRssKb());
    CDBEnvironment::DBShutdown();
    return 0;
}
