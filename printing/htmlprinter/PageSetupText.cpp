#include "printing/htmlprinter/PageSetupText.h"

#include <QLocale>
#include <QStringList>

namespace {

QString Code(QChar code, const PageSetupContext& c)
{
    const QLocale locale = QLocale::system();
    switch (code.unicode()) {
    case 'p':
        return QString::number(c.page);
    case 'P':
        return QString::number(c.pages);
    case 'u':
        return c.address;
    case 'w':
        return c.title;
    case 'd':
        return locale.toString(c.now.date(), QLocale::ShortFormat);
    case 'D':
        return locale.toString(c.now.date(), QLocale::LongFormat);
    case 't':
        return locale.toString(c.now.time(), QLocale::ShortFormat);
    case 'T':
        return c.now.time().toString(QStringLiteral("HH:mm"));
    case '&':
        return QStringLiteral("&");
    default:
        return QStringLiteral("&") + code; // not a code: kept as written
    }
}

// The sections of a pattern with every code but "&b" expanded.
QStringList Sections(const QString& pattern, const PageSetupContext& context)
{
    QStringList sections{QString()};
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar ch = pattern.at(i);
        if (ch != QLatin1Char('&') || i + 1 == pattern.size()) {
            sections.last() += ch;
            continue;
        }
        const QChar code = pattern.at(++i);
        if (code == QLatin1Char('b'))
            sections << QString();
        else
            sections.last() += Code(code, context);
    }
    return sections;
}

} // namespace

PageSetupLine ExpandPageSetup(const QString& pattern, const PageSetupContext& context)
{
    const QStringList sections = Sections(pattern, context);
    PageSetupLine line;
    line.left = sections.at(0);
    if (sections.size() == 2)
        line.right = sections.at(1);
    if (sections.size() >= 3) {
        line.center = sections.at(1);
        line.right = sections.mid(2).join(QLatin1Char(' '));
    }
    return line;
}

QString PrintJobTitle(const QString& footer, const PageSetupContext& context)
{
    if (footer.startsWith(QLatin1String("&u")))
        return context.address;
    const QString first = Sections(footer, context).at(0).trimmed();
    return first.isEmpty() ? context.address : first;
}
