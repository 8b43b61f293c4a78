#pragma once
// The header and footer lines of the page setup: the browser's codes (&p, &P, &u, &w, &d, &D,
// &t, &T, &&) expanded, and the sections that "&b" separates placed left, centre and right.

#include <QDateTime>
#include <QString>

// The browser's own header and footer, for a caller that gives none.
inline constexpr char kDefaultPageHeader[] = "&w&bPage &p of &P";
inline constexpr char kDefaultPageFooter[] = "&u&b&d";

struct PageSetupContext {
    QString address;
    QString title; // the page's title
    QDateTime now;
    int page = 0;
    int pages = 0;
};

struct PageSetupLine {
    QString left;
    QString center;
    QString right;
    bool IsEmpty() const { return left.isEmpty() && center.isEmpty() && right.isEmpty(); }
};

// One section: "left"; two: left and right; three or more: left, centre and the rest on the
// right (joined by blanks).
PageSetupLine ExpandPageSetup(const QString& pattern, const PageSetupContext& context);

// The print job's title for a footer (see HtmlPrinterLaunch.h).
QString PrintJobTitle(const QString& footer, const PageSetupContext& context);
