#pragma once
// The print command of a MIME type from the system's mailcap files (RFC 1524): the "print="
// field of the first entry for the type (or for "type/*"). The command is run without a shell:
// it is split into words here, and "%s" becomes the file's path as a word of its own (or part
// of one), so no character of a path or a type is ever read by a shell. A command that needs a
// shell (pipes, redirections, variables, command substitution) or an entry with a "test="
// field (which only a shell can run) is not used.
//
// Files: those named by MAILCAPS (separated by ":"), else ~/.mailcap, /etc/mailcap,
// /usr/etc/mailcap and /usr/local/etc/mailcap, in this order.

#include <optional>
#include <string>
#include <vector>

namespace qv::printworker {

struct MailcapCommand {
    std::vector<std::string> argv;
    bool fileOnStandardInput = false; // the command has no "%s": the file is its standard input
    std::string command;              // the command as the mailcap file wrote it
};

// The print command for mediaType ("type/subtype", any case) applied to filePath.
std::optional<MailcapCommand> FindMailcapPrintCommand(const std::string& mediaType, const std::string& filePath);

// The same from the given files (for tests).
std::optional<MailcapCommand> FindMailcapPrintCommand(const std::string& mediaType, const std::string& filePath,
                                                      const std::vector<std::string>& files);

// Splits a mailcap command into words the way a shell would split a simple command (blanks,
// single and double quotes, backslashes) and fills in %s (the file), %t (the type) and %%.
// Empty when the command needs a shell or holds no words.
std::optional<MailcapCommand> SplitMailcapCommand(const std::string& command, const std::string& mediaType,
                                                  const std::string& filePath);

} // namespace qv::printworker
