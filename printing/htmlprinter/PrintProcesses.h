#pragma once
// The processes of one print under the print account (UnprivilegedPrint.h), and how they all end.
//
// Root's HtmlPrinter starts a supervisor: a process of its own that stays root, in a process
// group of its own, and takes in every process of the print whose parent ends (it is their
// "subreaper", so that none leaves its tree). The supervisor starts the account's HtmlPrinter.
// When that one ends, when root's HtmlPrinter gives the print up, or when root's HtmlPrinter
// ends in any way, killed included (the supervisor watches a pipe whose only writer is root's
// HtmlPrinter), the supervisor ends every process below it: it stops each (SIGSTOP, so that none
// starts another meanwhile) until no new one shows, then kills them all (SIGKILL) and reaps them.
// The browser's processes, in the namespaces of its sandbox, are among them. The account can
// neither signal the supervisor (it is root's) nor leave its tree by a fork, setsid or exit.
// No cgroup is needed: the processes below the supervisor are found in /proc by their parents,
// and each is signalled through a process descriptor taken while it was seen below it.

#include "printing/htmlprinter/PrintStage.h"

#include <functional>
#include <string>
#include <vector>

namespace qv::htmlprinter {

// Runs argv (this program: argv[0] names it, /proc/self/exe is run) with the environment as
// the account, in folder, with standard input from /dev/null, until it ends or giveUp() says so
// (asked every 20 ms). Its exit status; kHtmlPrinterTimedOut when given up; kHtmlPrinterFailed
// when it could not be started. When it returns, no process of the print runs any more (unless
// they could not all be ended within a few seconds: a line on standard error then says so).
int RunPrintProcesses(const PrintAccount& account, const std::string& folder, std::vector<std::string> argv,
                      std::vector<std::string> environment, const std::function<bool()>& giveUp);

} // namespace qv::htmlprinter
