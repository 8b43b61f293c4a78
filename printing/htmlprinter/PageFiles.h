#pragma once
// The files of its folder that a stored page may load, as the PrintWorker hands them over: the
// names of the files that belong to the message being printed (HtmlPrinterLaunch.h).

#include <optional>
#include <string>
#include <unordered_set>

namespace qv::htmlprinter {

// nullopt: any file of the page's folder (no list was handed over).
using PageFiles = std::optional<std::unordered_set<std::string>>;

// The list is read from standard input when the environment asks for it. False (with *why) when
// it asks for it and it cannot be read.
[[nodiscard]] bool ReadPageFiles(PageFiles* files, std::string* why);

} // namespace qv::htmlprinter
