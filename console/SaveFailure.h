#pragma once
// What the console's pages say when a setting could not be stored: a warning box "<what> could
// not be saved." with the reason, captioned "Quorvex", and a Warning line in the host's log. The
// page that called it then stays open with what the user entered, so nothing is lost and the
// user may try again.

#include <string>

namespace qv::console {

void ReportSaveFailure(const std::string& what, const std::string& why);

} // namespace qv::console
