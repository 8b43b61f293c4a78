#pragma once
// Test helpers for printed output: the jobs the test printer kept, and the text and page count
// of PDF files.
//
// The test printer "QuorvexTest" (scripts/services.d/cups.sh) keeps every job it prints as
// <spool>/job-<job id>.pdf, where <spool> is QUORVEX_PRINT_SPOOL or /var/spool/quorvex-print.
// Tests find their own jobs by a title no other test uses (UniqueTitle), so tests that print at
// the same time never read each other's output.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qv::test::print {

inline constexpr char kTestQueue[] = "QuorvexTest";

// The folder where the test printer keeps its jobs.
std::string SpoolFolder();

// Empty when the test printer is ready; else what is missing, with the command that fixes it.
std::string TestPrinterProblem();

// A document title no other test or run uses: prefix, the process id and a counter.
std::string UniqueTitle(const std::string& prefix);

struct KeptJob {
    int id = 0;
    std::string title;
    std::string path; // the kept PDF
};

// Every job of the test queue with this title, finished or not, oldest first.
std::vector<KeptJob> JobsTitled(const std::string& title);

// Waits until a job with this title has been printed and its file kept; empty on time-out, on a
// job that was aborted or cancelled, or when the file is missing.
std::optional<KeptJob> WaitForJob(const std::string& title,
                                  std::chrono::seconds timeout = std::chrono::seconds(60));

// The text pdftotext reads from a PDF (pages end with a form feed); "" when it cannot.
std::string PdfText(const std::string& path, bool layout = false);
// The page count pdfinfo reports; -1 when it cannot.
int PdfPages(const std::string& path);
// The title pdfinfo reports; "" when none.
std::string PdfTitle(const std::string& path);

} // namespace qv::test::print
