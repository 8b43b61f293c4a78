#pragma once
// The one-line summary of a printing instruction, as the list and the edit dialog show it.

#include <QString>

namespace qv::console {

// "Print all messages from <sender> where the subject contains "<subject>" and the body
// contains "<body>"", with "<anyone>" and "<any text>" for the empty parts.
QString RuleSummary(const QString& sender, const QString& subject, const QString& body);

} // namespace qv::console
