#include "printing/htmlprinter/ServicesIni.h"

#include <QFile>
#include <QTextStream>

int ReadShowHtml(const QString& iniPath)
{
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    QTextStream in(&file);
    bool inGeneral = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGeneral = line.compare(QLatin1String("[General]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inGeneral || eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(QLatin1String("ShowHTML"), Qt::CaseInsensitive) == 0) {
            // Like an initialisation-file integer read: leading digits count, anything else is 0.
            const QString value = line.mid(eq + 1).trimmed();
            qsizetype digits = (value.startsWith(QLatin1Char('-')) ? 1 : 0);
            while (digits < value.size() && value.at(digits).isDigit())
                ++digits;
            return value.left(digits).toInt();
        }
    }
    return 0;
}
