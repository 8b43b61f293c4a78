#include "parser/HeaderParse_private.h"

#include "HeaderGrammar.h"
#include "HeaderScanner.h"

#include <atomic>

namespace {

std::atomic<bool> g_trace{false};

// One scanner over one header block, released however the parse ends.
class ScannerRun {
public:
    ScannerRun(const std::string& block, ScannerState* state)
    {
        if (qvhlex_init_extra(state, &m_scanner) != 0)
            throw "Header scanner failure";
        qvh_scan_bytes(block.data(), static_cast<int>(block.size()), m_scanner);
    }
    ~ScannerRun() { qvhlex_destroy(m_scanner); }
    ScannerRun(const ScannerRun&) = delete;
    ScannerRun& operator=(const ScannerRun&) = delete;

    void* Get() const { return m_scanner; }

private:
    yyscan_t m_scanner = nullptr;
};

} // namespace

void RunHeaderGrammar(const std::string& block, HeaderParseContext& context)
{
    ScannerState state;
    state.messageHeader = context.messageHeader;
    ScannerRun scanner(block, &state);
    // A header that fails to parse as a whole (the stack limit, memory) keeps what was set.
    (void)qvhparse(scanner.Get(), &context);
}

void SetHeaderScannerTrace(bool on)
{
    g_trace = on;
}

bool HeaderScannerTrace()
{
    return g_trace;
}
