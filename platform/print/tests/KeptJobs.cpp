#include "platform/print/tests/KeptJobs.h"

#include "platform/testsupport/TestSupport.h"

#include <cups/cups.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace qv::test::print {

namespace {

// How often the job list is read while waiting.
constexpr auto kPollInterval = std::chrono::milliseconds(100);

std::string InfoField(const std::string& path, const std::string& field)
{
    std::string out;
    if (RunProgram({"pdfinfo", path}, {}, &out) != 0)
        return "";
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            std::string value = line.substr(field.size() + 1);
            value.erase(0, value.find_first_not_of(' '));
            return value;
        }
    }
    return "";
}

} // namespace

std::string SpoolFolder()
{
    const char* folder = std::getenv("QUORVEX_PRINT_SPOOL");
    return folder && *folder ? folder : "/var/spool/quorvex-print";
}

std::string TestPrinterProblem()
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, kTestQueue, nullptr);
    if (!dest)
        return std::string("the test printer ") + kTestQueue +
               " is missing or CUPS is not running: run scripts/start-services.sh as root";
    cupsFreeDests(1, dest);
    if (!std::filesystem::is_directory(SpoolFolder()))
        return "the test printer's folder " + SpoolFolder() + " is missing: run scripts/start-services.sh";
    return "";
}

std::string UniqueTitle(const std::string& prefix)
{
    static std::atomic<int> counter{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return prefix + "-" + std::to_string(getpid()) + "-" +
           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) + "-" +
           std::to_string(++counter);
}

std::vector<KeptJob> JobsTitled(const std::string& title)
{
    std::vector<KeptJob> found;
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kTestQueue, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i) {
        if (jobs[i].title && title == jobs[i].title)
            found.push_back({jobs[i].id, title, SpoolFolder() + "/job-" + std::to_string(jobs[i].id) + ".pdf"});
    }
    cupsFreeJobs(count, jobs);
    return found;
}

std::optional<KeptJob> WaitForJob(const std::string& title, std::chrono::seconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kTestQueue, 0, CUPS_WHICHJOBS_ALL);
        std::optional<KeptJob> done;
        bool failed = false;
        for (int i = 0; i < count; ++i) {
            if (!jobs[i].title || title != jobs[i].title)
                continue;
            if (jobs[i].state == IPP_JSTATE_COMPLETED)
                done = KeptJob{jobs[i].id, title, SpoolFolder() + "/job-" + std::to_string(jobs[i].id) + ".pdf"};
            else if (jobs[i].state == IPP_JSTATE_ABORTED || jobs[i].state == IPP_JSTATE_CANCELED)
                failed = true;
        }
        cupsFreeJobs(count, jobs);
        if (failed)
            return std::nullopt;
        if (done)
            return std::filesystem::exists(done->path) ? done : std::nullopt;
        std::this_thread::sleep_for(kPollInterval);
    }
    return std::nullopt;
}

std::string PdfText(const std::string& path, bool layout)
{
    std::vector<std::string> argv{"pdftotext", "-q", "-enc", "UTF-8"};
    if (layout)
        argv.push_back("-layout");
    argv.push_back(path);
    argv.push_back("-");
    std::string out;
    return RunProgram(argv, {}, &out) == 0 ? out : "";
}

int PdfPages(const std::string& path)
{
    const std::string pages = InfoField(path, "Pages");
    return pages.empty() ? -1 : std::atoi(pages.c_str());
}

std::string PdfTitle(const std::string& path)
{
    return InfoField(path, "Title");
}

} // namespace qv::test::print
