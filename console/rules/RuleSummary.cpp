#include "console/rules/RuleSummary.h"

#include "console/rules/RulesStrings.h"

namespace qv::console {

namespace {

QString Keyword(const QString& keyword)
{
    if (keyword.isEmpty())
        return RulesText(kStrAnyText);
    return RulesText(kStrQuotedKeyword).replace(QStringLiteral("%s"), keyword);
}

} // namespace

QString RuleSummary(const QString& sender, const QString& subject, const QString& body)
{
    // Filled in one pass, so a "%s" inside a user's text is never taken for a placeholder.
    const QString parts[3] = {sender.isEmpty() ? RulesText(kStrAnyone) : sender, Keyword(subject), Keyword(body)};
    const QString format = RulesText(kStrSummary);
    QString out;
    int next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (next < 3 && format.mid(i, 2) == QStringLiteral("%s")) {
            out += parts[next++];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace qv::console
