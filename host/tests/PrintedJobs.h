#pragma once
// The jobs the test printer "QuorvexTest" (scripts/services.d/cups.sh) received after a point,
// with the text of the PDFs it kept (platform/print/tests/KeptJobs.h). The queue keeps every
// job of every run, so a test notes the last job before it starts and looks only at later ones.

#include <chrono>
#include <string>
#include <vector>

namespace mainroad {

struct PrintedJob {
    int id = 0;
    std::string title;
    bool finished = false; // completed, aborted or cancelled
    bool completed = false;
    std::string text; // what pdftotext reads from the kept PDF of a completed job
};

// The highest job number of the test printer so far; 0 when it has none.
int LastJobId();
// The test printer's jobs after job afterId, oldest first, once all of them have finished (or
// after timeout, as they are then).
std::vector<PrintedJob> JobsAfter(int afterId, std::chrono::seconds timeout);

} // namespace mainroad
