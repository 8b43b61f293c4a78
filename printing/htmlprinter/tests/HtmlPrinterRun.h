#pragma once
// Helpers for the tests that run the HtmlPrinter program: running it, a local web server whose
// log shows every request, pictures to put in pages, and the pictures a PDF holds.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace qv::test::htmlprinter {

struct RunResult {
    int status = -1;
    std::string output; // stdout and stderr
};

// Runs the built HtmlPrinter with the arguments and extra environment entries (as root, after
// EnsurePrintAccount).
RunResult RunHtmlPrinter(const std::vector<std::string>& arguments, const std::vector<std::string>& env);

// The built HtmlPrinter started in the background with the arguments and extra environment
// entries (as root, after EnsurePrintAccount); its output goes to a file. Killed (SIGKILL) when
// destroyed while it runs.
class StartedHtmlPrinter {
public:
    StartedHtmlPrinter(const std::vector<std::string>& arguments, const std::vector<std::string>& env);
    ~StartedHtmlPrinter();
    StartedHtmlPrinter(const StartedHtmlPrinter&) = delete;
    StartedHtmlPrinter& operator=(const StartedHtmlPrinter&) = delete;

    int Pid() const { return pid_; }
    // Waits up to limit for it to end; status -1 when it still ran then (it is killed).
    RunResult Wait(std::chrono::seconds limit);

private:
    int pid_ = -1;
    std::string output_;
};

// HtmlPrinter started by root prints as "quorvex-print": run as root, this makes the account as
// the install step does (scripts/install.d/printaccount.sh) when it is missing. Its uid and gid;
// (0, 0) when not run as root or the account cannot be made.
std::pair<unsigned, unsigned> EnsurePrintAccount();

// Python's http.server serving a folder on 127.0.0.1 and a free port; stopped when destroyed.
class LocalHttpServer {
public:
    explicit LocalHttpServer(const std::string& folder);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path) const;
    // The request lines the server logged so far (e.g. "GET /x.png HTTP/1.1").
    std::vector<std::string> Requests() const;

private:
    std::string log_;
    int pid_ = -1;
    int port_ = 0;
};

// Writes a PNG picture of the size, in one colour.
void WritePng(const std::string& path, int width, int height);

// The sizes (width, height) of the pictures on the PDF's pages (pdfimages -list).
std::vector<std::pair<int, int>> PdfImageSizes(const std::string& path);

} // namespace qv::test::htmlprinter
