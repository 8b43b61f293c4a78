#include "PrintedJobs.h"

#include "platform/print/tests/KeptJobs.h"

#include <cups/cups.h>

#include <algorithm>
#include <thread>

namespace mainroad {

namespace {

std::vector<PrintedJob> ListJobs(int afterId)
{
    std::vector<PrintedJob> found;
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, qv::test::print::kTestQueue, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id <= afterId)
            continue;
        PrintedJob job;
        job.id = jobs[i].id;
        job.title = jobs[i].title ? jobs[i].title : "";
        job.completed = jobs[i].state == IPP_JSTATE_COMPLETED;
        job.finished = jobs[i].state >= IPP_JSTATE_CANCELED;
        found.push_back(job);
    }
    cupsFreeJobs(count, jobs);
    std::sort(found.begin(), found.end(), [](const PrintedJob& a, const PrintedJob& b) { return a.id < b.id; });
    return found;
}

} // namespace

int LastJobId()
{
    int last = 0;
    for (const PrintedJob& job : ListJobs(0))
        last = std::max(last, job.id);
    return last;
}

std::vector<PrintedJob> JobsAfter(int afterId, std::chrono::seconds timeout)
{
    std::vector<PrintedJob> jobs = ListJobs(afterId);
    for (auto end = std::chrono::steady_clock::now() + timeout;
         std::chrono::steady_clock::now() < end &&
         !std::all_of(jobs.begin(), jobs.end(), [](const PrintedJob& job) { return job.finished; });
         jobs = ListJobs(afterId))
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (PrintedJob& job : jobs)
        if (job.completed)
            job.text = qv::test::print::PdfText(qv::test::print::SpoolFolder() + "/job-" + std::to_string(job.id) +
                                                ".pdf");
    return jobs;
}

} // namespace mainroad
